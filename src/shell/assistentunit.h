#pragma once

#include "common/stringtable.h"
#include "ui/formmitinfofenster.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace vt {

class TProjektDetails;
class TVTProjectData;
class tdatenmodul;

// What the One-Minute Assistant asks for.
struct TAssistantValues {
    QString Title, URL, DescriptionShort, DescriptionLong;
    QString Firstname, Lastname, Address, Postcode, City, Email, Company;
    bool operator==(const TAssistantValues &) const = default;
};

TAssistantValues AssistantValuesFromDetails(const TProjektDetails &details);
// Copies the values into the website details; the webmaster's name is first
// and last name joined by a blank, trimmed (two empty names give an empty
// name). Returns whether any detail changed.
bool ApplyAssistantValues(const TAssistantValues &values, TProjektDetails &details);

// The One-Minute Assistant: four pages (welcome, website, person, ready).
// Next on the last page ("&Finish") accepts the dialog.
class TfrmAssistent : public QDialog, public TfrmVT
{
    Q_OBJECT
public:
    explicit TfrmAssistent(QWidget *parent = nullptr);

    void ShowPage(int page); // 1..4
    int CurrentPage() const { return m_page; }
    void BtnWeiterClick();
    void BtnZurueckClick();
    void FinishAssistant();
    // The hidden alternative URL field's text goes into EDUrl.
    void Edit1Exit();

    TAssistantValues Values() const;
    void SetValues(const TAssistantValues &values);
    // Item 0 "Start Automatic Submission immediately", 1 "Save changes and return".
    int SubmissionChoice() const;

    QLabel *IM_Assi;
    QStackedWidget *Pages;
    QWidget *PN_Willkommen, *PN_WebSite, *PN_Person, *PN_Bereit;
    QCheckBox *CB_Start;
    QLineEdit *EDTitel, *EDUrl, *EdBeschr;
    // The alternative URL field and its prefix label, kept hidden.
    QLineEdit *Edit1;
    QLabel *LabelPrefix;
    QPlainTextEdit *EDBeschrLang;
    QLineEdit *EDVorname, *EDNachname, *EDStrasse, *EDPostleitzahl, *EDOrt, *EDEMail, *EDFirma;
    QButtonGroup *RG_Anmeldung;
    QRadioButton *RG_Item0, *RG_Item1;
    QPushButton *BtnZurueck, *BtnWeiter, *BtnCancel;

    // Every way out but Finish (Abort, Escape, the title bar): with values
    // typed, asks whether to apply them (without a submission), to drop
    // them, or to stay.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *textPage(const char *name, const char *title, const char *text);
    void FormShow();
    void FormActivate();
    void ApplyLanguage();

    StringTable m_st{QStringLiteral("assistent")};
    std::vector<std::pair<QWidget *, QString>> m_texts;
    int m_page = 1;
    bool m_activated = false;
    TAssistantValues m_shown; // the values when the assistant opened
};

// What running the assistant needs from the main window.
struct TAssistantRun {
    QWidget *MainWindow = nullptr;
    TVTProjectData *Project = nullptr;
    tdatenmodul *Datenmodul = nullptr;
    // The details page shows the project again.
    std::function<void()> ShowDetails;
    // The search-service page's automatic submission start.
    std::function<void()> StartAutomaticSubmission;
};

// Runs the assistant over the current project and applies its result: the
// details on Finish, the quick submission when chosen, and the start-up
// switch in every case.
void RunAssistant(const TAssistantRun &run);

// The quick submission: ticks every search engine that allows automatic
// submission (and nothing else) and starts the automatic submission with only
// the basic details checked. The main window takes no input meanwhile; its
// input, the wait box and the quick mode are restored however the start ends.
void RunQuickSubmission(const TAssistantRun &run);

} // namespace vt
