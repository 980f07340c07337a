#include "shell/assistentunit.h"

#include "common/globvars.h"
#include "common/messages.h"
#include "common/utils.h"
#include "data/datenmodul.h"
#include "data/projectdata.h"
#include "ui/detailerklaerungunit.h"
#include "ui/languagefollow.h"
#include "ui/newwait.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vt {

namespace {

// Keeps the user's input away from one window while it lives, as a disabled
// window would, without disabling the dialogs and message boxes that the
// window owns (Qt disables a disabled widget's child windows too).
class InputBlocker : public QObject
{
public:
    explicit InputBlocker(QWidget *window)
        : m_window(window)
    {
        if (auto *main = qobject_cast<QMainWindow *>(window); main && main->menuWidget())
            main->menuWidget()->setEnabled(false);
        qApp->installEventFilter(this);
    }
    ~InputBlocker() override
    {
        qApp->removeEventFilter(this);
        if (auto *main = qobject_cast<QMainWindow *>(m_window.data()); main && main->menuWidget())
            main->menuWidget()->setEnabled(true);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride: {
            auto *widget = qobject_cast<QWidget *>(watched);
            return widget && m_window && widget->window() == m_window;
        }
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> m_window;
};

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

TAssistantValues AssistantValuesFromDetails(const TProjektDetails &d)
{
    TAssistantValues v;
    v.Title = d.Title();
    v.URL = d.URL();
    v.DescriptionShort = d.DescriptionShort();
    v.DescriptionLong = d.DescriptionLong();
    v.Firstname = d.Firstname();
    v.Lastname = d.Lastname();
    v.Address = d.Address();
    v.Postcode = d.Postcode();
    v.City = d.City();
    v.Email = d.WebmasterEmail();
    v.Company = d.Company();
    return v;
}

bool ApplyAssistantValues(const TAssistantValues &v, TProjektDetails &d)
{
    const TProjektDetails before = d;
    d.setTitle(v.Title);
    d.setURL(v.URL);
    d.setDescriptionShort(v.DescriptionShort);
    d.setDescriptionLong(v.DescriptionLong);
    d.setFirstname(v.Firstname);
    d.setLastname(v.Lastname);
    d.setFirstLastNameWebMaster((v.Firstname.trimmed() + QLatin1Char(' ') + v.Lastname.trimmed()).trimmed());
    d.setWebmasterEmail(v.Email);
    d.setGeneralEmail(v.Email);
    d.setCompany(v.Company);
    d.setAddress(v.Address);
    d.setPostcode(v.Postcode);
    d.setCity(v.City);
    return !(before == d);
}

TfrmAssistent::TfrmAssistent(QWidget *parent)
    : QDialog(parent)
    , TfrmVT(this)
{
    setObjectName(QStringLiteral("frmAssistent"));
    SetHelpContext(11);
    resize(640, 420);

    auto *column = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    IM_Assi = new QLabel(this);
    IM_Assi->setObjectName(QStringLiteral("IM_Assi"));
    IM_Assi->setPixmap(QPixmap::fromImage(LoadJpegResource(QStringLiteral("JPEG_ASSISTENT")))
                           .scaled(200, 320, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    IM_Assi->setAlignment(Qt::AlignTop);
    row->addWidget(IM_Assi);
    Pages = new QStackedWidget(this);
    row->addWidget(Pages, 1);
    column->addLayout(row, 1);

    // 1. Welcome.
    PN_Willkommen = textPage("PN_Willkommen", "WelcomeTitle", "WelcomeText1");
    auto *welcome = static_cast<QVBoxLayout *>(PN_Willkommen->layout());
    auto *more = new QLabel(PN_Willkommen);
    more->setWordWrap(true);
    m_texts.emplace_back(more, QStringLiteral("WelcomeText2"));
    welcome->addWidget(more);
    welcome->addStretch();
    CB_Start = new QCheckBox(PN_Willkommen);
    CB_Start->setObjectName(QStringLiteral("CB_Start"));
    m_texts.emplace_back(CB_Start, QStringLiteral("CB_Start"));
    welcome->addWidget(CB_Start);

    const auto form = [this](QWidget *page, std::initializer_list<std::pair<QWidget *, const char *>> rows) {
        auto *f = new QFormLayout;
        for (const auto &[field, labelId] : rows) {
            auto *label = new QLabel(page);
            label->setBuddy(field);
            m_texts.emplace_back(label, QLatin1String(labelId));
            f->addRow(label, field);
        }
        static_cast<QVBoxLayout *>(page->layout())->addLayout(f);
        static_cast<QVBoxLayout *>(page->layout())->addStretch();
    };
    // 2. Website.
    PN_WebSite = textPage("PN_WebSite", "WebSiteTitle", "WebSiteText");
    EDTitel = lineEdit(PN_WebSite, "EDTitel");
    EDUrl = lineEdit(PN_WebSite, "EDUrl");
    EDUrl->setPlaceholderText(QStringLiteral("http://"));
    EdBeschr = lineEdit(PN_WebSite, "EdBeschr");
    EDBeschrLang = new QPlainTextEdit(PN_WebSite);
    EDBeschrLang->setObjectName(QStringLiteral("EDBeschrLang"));
    EDBeschrLang->setTabChangesFocus(true);
    form(PN_WebSite, {{EDTitel, "LabelTitel"}, {EDUrl, "LabelUrl"}, {EdBeschr, "LabelBeschr"},
                      {EDBeschrLang, "LabelBeschrLang"}});
    Edit1 = lineEdit(PN_WebSite, "Edit1");
    LabelPrefix = new QLabel(QStringLiteral("http://"), PN_WebSite);
    LabelPrefix->setObjectName(QStringLiteral("LabelPrefix"));
    auto *alternative = new QHBoxLayout;
    alternative->addWidget(LabelPrefix);
    alternative->addWidget(Edit1, 1);
    static_cast<QVBoxLayout *>(PN_WebSite->layout())->insertLayout(PN_WebSite->layout()->count() - 1, alternative);
    connect(Edit1, &QLineEdit::editingFinished, this, &TfrmAssistent::Edit1Exit);
    // 3. Person.
    PN_Person = textPage("PN_Person", "PersonTitle", "PersonText");
    EDVorname = lineEdit(PN_Person, "EDVorname");
    EDNachname = lineEdit(PN_Person, "EDNachname");
    EDStrasse = lineEdit(PN_Person, "EDStrasse");
    EDPostleitzahl = lineEdit(PN_Person, "EDPostleitzahl");
    EDOrt = lineEdit(PN_Person, "EDOrt");
    EDEMail = lineEdit(PN_Person, "EDEMail");
    EDFirma = lineEdit(PN_Person, "EDFirma");
    form(PN_Person, {{EDVorname, "LabelVorname"}, {EDNachname, "LabelNachname"}, {EDStrasse, "LabelStrasse"},
                     {EDPostleitzahl, "LabelPostleitzahl"}, {EDOrt, "LabelOrt"}, {EDEMail, "LabelEMail"},
                     {EDFirma, "LabelFirma"}});
    // 4. Ready.
    PN_Bereit = textPage("PN_Bereit", "BereitTitle", "BereitText");
    auto *group = new QGroupBox(PN_Bereit);
    group->setObjectName(QStringLiteral("RG_Anmeldung"));
    m_texts.emplace_back(group, QStringLiteral("RG_Anmeldung"));
    auto *groupColumn = new QVBoxLayout(group);
    RG_Anmeldung = new QButtonGroup(this);
    RG_Item0 = new QRadioButton(group);
    RG_Item0->setObjectName(QStringLiteral("RG_Item0"));
    RG_Item1 = new QRadioButton(group);
    RG_Item1->setObjectName(QStringLiteral("RG_Item1"));
    RG_Anmeldung->addButton(RG_Item0, 0);
    RG_Anmeldung->addButton(RG_Item1, 1);
    RG_Item1->setChecked(true);
    m_texts.emplace_back(RG_Item0, QStringLiteral("RG_Item0"));
    m_texts.emplace_back(RG_Item1, QStringLiteral("RG_Item1"));
    groupColumn->addWidget(RG_Item0);
    groupColumn->addWidget(RG_Item1);
    static_cast<QVBoxLayout *>(PN_Bereit->layout())->addWidget(group);
    static_cast<QVBoxLayout *>(PN_Bereit->layout())->addStretch();

    auto *buttons = new QHBoxLayout;
    BtnZurueck = new QPushButton(this);
    BtnZurueck->setObjectName(QStringLiteral("BtnZurueck"));
    BtnWeiter = new QPushButton(this);
    BtnWeiter->setObjectName(QStringLiteral("BtnWeiter"));
    BtnWeiter->setDefault(true);
    BtnCancel = new QPushButton(this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addStretch();
    buttons->addWidget(BtnZurueck);
    buttons->addWidget(BtnWeiter);
    buttons->addSpacing(12);
    buttons->addWidget(BtnCancel);
    column->addLayout(buttons);
    connect(BtnZurueck, &QPushButton::clicked, this, &TfrmAssistent::BtnZurueckClick);
    connect(BtnWeiter, &QPushButton::clicked, this, &TfrmAssistent::BtnWeiterClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    FollowLanguage(this, [this] { ApplyLanguage(); });
}

QWidget *TfrmAssistent::textPage(const char *name, const char *title, const char *text)
{
    auto *page = new QWidget(Pages);
    page->setObjectName(QLatin1String(name));
    auto *column = new QVBoxLayout(page);
    auto *heading = new QLabel(page);
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    heading->setFont(big);
    auto *body = new QLabel(page);
    body->setWordWrap(true);
    m_texts.emplace_back(heading, QLatin1String(title));
    m_texts.emplace_back(body, QLatin1String(text));
    column->addWidget(heading);
    column->addWidget(body);
    Pages->addWidget(page);
    return page;
}

void TfrmAssistent::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    for (const auto &[widget, id] : m_texts) {
        if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(m_st.text(id));
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setText(m_st.text(id));
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            group->setTitle(m_st.text(id));
    }
    BtnZurueck->setText(m_st.text(QStringLiteral("BtnZurueck")));
    BtnCancel->setText(m_st.text(QStringLiteral("BtnCancel")));
    BtnWeiter->setText(m_st.text(m_page == 4 ? QStringLiteral("ID_2") : QStringLiteral("ID_1")));
    SetWndDescription(m_st.text(QStringLiteral("ST_1")));
}

void TfrmAssistent::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    FormShow();
    m_shown = Values();
    if (!m_activated) {
        m_activated = true;
        QMetaObject::invokeMethod(this, &TfrmAssistent::FormActivate, Qt::QueuedConnection);
    }
}

void TfrmAssistent::keyPressEvent(QKeyEvent *event)
{
    // Escape stands for "&Abort", which the last page does not offer.
    if (event->key() == Qt::Key_Escape && !BtnCancel->isEnabled()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmAssistent::reject()
{
    const TypedValuesChoice choice = Values() == m_shown ? TypedValuesChoice::Discard
                                                         : askAboutTypedValues(m_st.text(QStringLiteral("KeepQuestion")));
    if (choice == TypedValuesChoice::Keep) {
        // Kept details only: a submission starts from Finish alone.
        RG_Item1->setChecked(true);
        accept();
    } else if (choice == TypedValuesChoice::Discard) {
        QDialog::reject();
    }
}

void TfrmAssistent::FormShow()
{
    ShowPage(1);
    Edit1->hide();
    LabelPrefix->hide();
    EDUrl->show();
}

void TfrmAssistent::Edit1Exit()
{
    EDUrl->setText(Edit1->text());
}

void TfrmAssistent::FormActivate()
{
    ShowHintOnce(1, this);
}

void TfrmAssistent::ShowPage(int page)
{
    m_page = std::clamp(page, 1, 4);
    Pages->setCurrentIndex(m_page - 1);
    BtnCancel->setEnabled(m_page != 4);
    BtnZurueck->setEnabled(m_page != 1);
    BtnWeiter->setEnabled(true);
    BtnWeiter->setText(m_st.text(m_page == 4 ? QStringLiteral("ID_2") : QStringLiteral("ID_1")));
    // Typing goes on in the new page's first field, not into the button.
    QWidget *shown = Pages->currentWidget();
    for (QWidget *w = shown ? shown->nextInFocusChain() : nullptr; w && w != shown; w = w->nextInFocusChain()) {
        if (!shown->isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(shown)) {
            w->setFocus(Qt::TabFocusReason);
            break;
        }
    }
}

void TfrmAssistent::BtnWeiterClick()
{
    if (m_page == 4)
        FinishAssistant();
    else
        ShowPage(m_page + 1);
}

void TfrmAssistent::BtnZurueckClick()
{
    if (m_page > 1)
        ShowPage(m_page - 1);
}

void TfrmAssistent::FinishAssistant()
{
    accept();
}

TAssistantValues TfrmAssistent::Values() const
{
    TAssistantValues v;
    v.Title = EDTitel->text();
    v.URL = EDUrl->text();
    v.DescriptionShort = EdBeschr->text();
    v.DescriptionLong = EDBeschrLang->toPlainText();
    v.Firstname = EDVorname->text();
    v.Lastname = EDNachname->text();
    v.Address = EDStrasse->text();
    v.Postcode = EDPostleitzahl->text();
    v.City = EDOrt->text();
    v.Email = EDEMail->text();
    v.Company = EDFirma->text();
    return v;
}

void TfrmAssistent::SetValues(const TAssistantValues &v)
{
    EDTitel->setText(v.Title);
    EDUrl->setText(v.URL);
    EdBeschr->setText(v.DescriptionShort);
    EDBeschrLang->setPlainText(v.DescriptionLong);
    EDVorname->setText(v.Firstname);
    EDNachname->setText(v.Lastname);
    EDStrasse->setText(v.Address);
    EDPostleitzahl->setText(v.Postcode);
    EDOrt->setText(v.City);
    EDEMail->setText(v.Email);
    EDFirma->setText(v.Company);
}

int TfrmAssistent::SubmissionChoice() const
{
    return RG_Anmeldung->checkedId();
}

void RunQuickSubmission(const TAssistantRun &run)
{
    const StringTable st(QStringLiteral("assistent"));
    QuickSubmissionMode = true;
    ShowWaitDialog(run.MainWindow, st.text(QStringLiteral("ST_15")), st.text(QStringLiteral("ST_16")), false, false);
    InputBlocker block(run.MainWindow);
    tdatenmodul *db = run.Datenmodul;
    const quint8 mode = db ? db->ModeFilter() : 0;
    const quint8 flags = db ? db->FilterFlags() : 0;
    const auto end = qScopeGuard([&] {
        if (db) {
            db->SetModeFilter(mode);
            db->SetFilterFlags(flags);
        }
        HideWaitDialog();
        QuickSubmissionMode = false;
    });
    if (!db)
        return;
    db->SetModeFilter(tdatenmodul::ModeAutomatic);
    db->SetFilterFlags(flags & ~(tdatenmodul::FlagOnlySelected | tdatenmodul::FlagUserFilter));
    db->SelectSpiderServices();
    if (run.StartAutomaticSubmission)
        run.StartAutomaticSubmission();
}

void RunAssistant(const TAssistantRun &run)
{
    bool quick = false;
    {
        TfrmAssistent assistant(run.MainWindow);
        assistant.CB_Start->setChecked(RegistryEintraege.IDAssi);
        // The assistant starts from the project's details, so finishing it
        // never wipes what the user entered elsewhere.
        if (run.Project)
            assistant.SetValues(AssistantValuesFromDetails(run.Project->ProjektDetails));
        const bool accepted = assistant.exec() == QDialog::Accepted;
        RegistryEintraege.IDAssi = assistant.CB_Start->isChecked();
        if (!accepted || !run.Project)
            return;
        if (ApplyAssistantValues(assistant.Values(), run.Project->ProjektDetails))
            run.Project->Geaendert = true;
        if (run.ShowDetails)
            run.ShowDetails();
        quick = assistant.SubmissionChoice() == 0;
    }
    if (quick)
        RunQuickSubmission(run);
}

} // namespace vt
