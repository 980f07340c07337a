#pragma once

#include "common/stringtable.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <array>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class QToolButton;

namespace vt {

class IKenndatenHost;
class TGrafikButton;
class THistoryEdit;
class TLaenderComboBox;
class TFieldHint;
class TSprachenCombobox;
class TVTKategorien;
class tfrmkeywords;

// The website-details page of section 1: the website record of the current
// project in four groups (website, personal, webmaster, company). Leaving a
// field applies its rule and copies the page into the record; filling the
// page from the record never marks the project changed, the user's edits do.
//
// The main window creates it once, docks it and calls:
//   SetProjectActions(new, save, open)  once, for the page's tool bar;
//   DetailsToForm()   after a project was opened, created or imported;
//   FormToDetails()   before saving;
//   ShowGroup(1)      when it shows section 1 (or ShowGroup(g) to go to a group);
//   ApplyLanguage()   runs on its own after every language switch.
class tfrmkenndaten : public QWidget
{
    Q_OBJECT
public:
    // The tags of the input controls; they select help texts and exit rules.
    enum Tag {
        TagTitle = 0, TagURL = 1, TagDescriptionShort = 2, TagDescription = 3, TagKeywords = 4,
        TagLanguage = 5, TagWebtype = 6, TagCategory = 7, TagFirstName = 8, TagLastName = 9,
        TagGreeting = 11, TagTitlePerson = 12, TagAge = 13, TagWebmasterName = 14, TagWebmasterEmail = 15,
        TagPassword = 16, TagCompany = 17, TagEmail = 18, TagCountry = 19, TagState = 20, TagAddress = 21,
        TagPostcode = 22, TagCity = 23, TagPhone = 24, TagFax = 25, TagMobile = 26, TagTollfree = 27,
        TagProducts = 28,
    };
    enum Group { GroupWebsite = 1, GroupPerson = 2, GroupWebmaster = 3, GroupCompany = 4 };

    explicit tfrmkenndaten(IKenndatenHost *host, QWidget *parent = nullptr);
    ~tfrmkenndaten() override;

    // The main window's New, Save and Open commands for the tool bar.
    void SetProjectActions(QAction *newProject, QAction *saveProject, QAction *openProject);

    // Shows the current project's record; only the keywords with KeywordsOnly.
    void DetailsToForm(bool KeywordsOnly = false);
    // Copies the page into the current project's record.
    void FormToDetails();
    // Shows group 1..4 and focuses its first field.
    void ShowGroup(int Group);
    int CurrentGroup() const { return m_group; }
    void ApplyLanguage();

    // The input control of a tag (nullptr for an unknown tag), for callers
    // that focus a field after ShowGroup of its group.
    QWidget *FieldControl(int tag) const;
    // The group (1..4) that holds a tag's control.
    static int GroupOfTag(int tag);

    // Handlers (public so that the windows' tests can drive them).
    // describe false keeps the description (the group's, when ShowGroup
    // focused the field).
    void FeldEnter(int tag, bool describe = true);
    void FeldExit(int tag);
    void btnKeywoerterClick();
    void btnURLPruefenClick();
    void KeywordsMemoKeyDown();
    void ageEditError();
    void TBtnHilfeClick();

    THistoryEdit *TitleEdit;
    THistoryEdit *URLEdit;
    THistoryEdit *DescriptionShortEdit;
    QPlainTextEdit *DescriptionMemo;
    QPlainTextEdit *KeywordsMemo;
    TSprachenCombobox *LanguageCombo;
    QComboBox *webtypeCombo; // item data: the position in the canonical site-type list
    TVTKategorien *KategorienCombo;
    THistoryEdit *FirstNameEdit;
    THistoryEdit *LastNameEdit;
    QComboBox *GreetingCombo;
    THistoryEdit *title_personEdit;
    QLineEdit *ageEdit;
    THistoryEdit *NameVornameWebMasterEdit;
    THistoryEdit *WebmasterEmailEdit;
    THistoryEdit *passwordedit;
    THistoryEdit *CompanyEdit;
    THistoryEdit *emailEdit;
    TLaenderComboBox *countryCombo;
    THistoryEdit *StateEdit;
    THistoryEdit *AddressEdit;
    THistoryEdit *PostcodeEdit;
    THistoryEdit *CityEdit;
    THistoryEdit *phoneEdit;
    THistoryEdit *FaxEdit;
    THistoryEdit *mobileEdit;
    THistoryEdit *tollfreeEdit;
    THistoryEdit *productsEdit;

    QPushButton *btnURLPruefen;
    QToolButton *btnKeywoerter;
    std::array<QGroupBox *, 4> Groups{};       // grpBoxWebsite, grpBoxKenndaten, grpBoxWebmaster, grpBoxFirma
    std::array<TGrafikButton *, 4> GroupButtons{}; // GB_Website, GB_Person, GB_Webmaster, GB_Firma
    QToolBar *ToolBarKenndaten;
    QAction *aKeywords; // Ctrl+K: the keywords dialog
    QToolButton *TBtnHilfe;
    tfrmkeywords *frmKeywords;
    // The first-entry hints of the URL, e-mail, password and category fields,
    // shown at the foot of the page without taking the focus.
    TFieldHint *FieldHint;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Field;
    void CreateControls();
    void AddField(QWidget *control, int tag, const char *labelId, int group);
    void FormResize();
    void PlaceHint();
    void FocusFirstField();
    void MarkFocus(QWidget *control, bool focused);
    void FillWebtypeCombo();
    void FillGreetingCombo();
    void FeldChange();
    void LimitDescription();
    void MarkOverLong();
    void BackToGroup(int group, QWidget *field);
    bool Ask(const char *first, const char *second);
    void Inform(const char *id);
    QString tx(const char *id) const;
    const Field *FieldOf(const QObject *control) const;

    IKenndatenHost *m_host;
    StringTable m_st{QStringLiteral("kenndaten")};
    std::vector<Field> m_fields;
    QWidget *m_buttonPanel;
    int m_group = GroupWebsite;
    // Set while the program (not the user) puts values into the controls.
    int m_filling = 0;
    // Set while a rule sends the focus back, so the moves start no rules.
    bool m_returning = false;
    QString m_descriptionBefore;
    // The fields shown as holding more than can be typed into them.
    QSet<QWidget *> m_overLong;
    // The first field that ShowGroup focused, until its focus event came.
    QPointer<QWidget> m_groupFocus;
};

} // namespace vt
