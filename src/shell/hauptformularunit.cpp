#include "shell/hauptformularunit.h"

#include "common/dmstorage.h"
#include "common/format.h"
#include "common/globvars.h"
#include "common/messages.h"
#include "common/settingsstore.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

namespace vt {

TfrmHauptFormular::TfrmHauptFormular(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmHauptFormular"));
    LanguageDispatcher::instance().setActiveLanguage(RegistryEintraege.IDUISprache);
    setMinimumSize(MainWindowDefaultWidth, MainWindowDefaultHeight);
    resize(MainWindowDefaultWidth, MainWindowDefaultHeight);
    setStyleSheet(QStringLiteral("QMainWindow { background: rgb(2, 104, 177); }"));

    m_welcome = new QLabel(this);
    m_welcome->setAlignment(Qt::AlignCenter);
    m_welcome->setStyleSheet(QStringLiteral("color: white; font-size: 20px;"));
    setCentralWidget(m_welcome);
    statusBar()->showMessage(QStringLiteral("std-db"));

    createMenus();
    connect(&LanguageDispatcher::instance(), &LanguageDispatcher::languageChanged, this,
            &TfrmHauptFormular::ApplyLanguage);
    m_fileName = TdmStorage::instance().text(QStringLiteral("GlobUnbenannteDateiName"));
    ApplyLanguage();
}

void TfrmHauptFormular::createMenus()
{
    m_menuFile = menuBar()->addMenu(QString());
    m_exit = m_menuFile->addAction(QString(), QKeySequence(Qt::CTRL | Qt::Key_X), this, &QWidget::close);
    m_menuLanguage = menuBar()->addMenu(QString());
    auto *group = new QActionGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_languageItems[i] = m_menuLanguage->addAction(QString());
        m_languageItems[i]->setCheckable(true);
        group->addAction(m_languageItems[i]);
        connect(m_languageItems[i], &QAction::triggered, this, [this, i] { ChooseLanguage(i + 1); });
    }
    m_languageItems[LanguageDispatcher::instance().activeLanguage() - 1]->setChecked(true);
}

void TfrmHauptFormular::ApplyLanguage()
{
    // The untitled name follows the language while the project has none.
    const QString untitled = TdmStorage::instance().text(QStringLiteral("GlobUnbenannteDateiName"));
    for (int lang = LangEnglish; lang <= LangFrench; ++lang)
        if (m_fileName == TdmStorage::instance().globalTable().text(QStringLiteral("GlobUnbenannteDateiName"), lang))
            m_fileName = untitled;
    SetTitle(m_fileName);
    m_menuFile->setTitle(m_st.text(QStringLiteral("MenuFile")));
    m_exit->setText(m_st.text(QStringLiteral("DateiBeendenCmd")));
    m_menuLanguage->setTitle(m_st.text(QStringLiteral("MenuLanguage")));
    static const char *ids[3] = {"LangEnglish", "LangGerman", "LangFrench"};
    for (int i = 0; i < 3; ++i)
        m_languageItems[i]->setText(m_st.text(QLatin1String(ids[i])));
    m_welcome->setText(m_st.text(QStringLiteral("ST_39")));
}

void TfrmHauptFormular::ChooseLanguage(int language)
{
    if (language < LangEnglish || language > LangFrench)
        return;
    m_languageItems[language - 1]->setChecked(true);
    RegistryEintraege.IDUISprache = language;
    LanguageDispatcher::instance().setActiveLanguage(language);
}

void TfrmHauptFormular::SetTitle(const QString &fileName)
{
    setWindowTitle(Format(QStringLiteral("%s - %s"), kProgramName, QFileInfo(fileName).fileName()));
}

void TfrmHauptFormular::BringToFront()
{
    if (isMinimized())
        showNormal();
    QWidget *target = QApplication::activeModalWidget();
    if (!target || !target->isVisible() || !target->isEnabled())
        target = this;
    target->raise();
    target->activateWindow();
}

bool TfrmHauptFormular::FormCloseQuery()
{
    if (CloseWithoutAsking)
        return true;
    return askUser(MsgType::Confirmation, m_st.text(QStringLiteral("ST_21")), MsgYes | MsgNo) == MsgYes;
}

void TfrmHauptFormular::FormClose()
{
    CloseWithoutAsking = false;
    UpdateRequiresExit = false;
    if (!SaveSettings())
        showError(m_st.text(QStringLiteral("ST_17")) + QStringLiteral("\n\n") + m_st.text(QStringLiteral("ST_18")));
}

void TfrmHauptFormular::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

} // namespace vt
