#include "common/format.h"
#include "common/globvars.h"
#include "common/inifile.h"
#include "common/savefailures.h"
#include "common/settingsstore.h"
#include "common/stringtable.h"
#include "common/urlopener.h"
#include "data/datenmodul.h"
#include "shell/hauptformularunit.h"
#include "submission/engine/rtfreport.h"
#include "shell/mainwindowparts.h"
#include "shell/sectionpages.h"
#include "submission/kenndatenunit.h"
#include "submission/manuelleanmeldungauswahlunit.h"
#include "submission/metatagexplorer.h"
#include "submission/metatagsunit.h"
#include "ui/histeditunit.h"
#include "shell/statusview.h"
#include "support/fakevolumes.h"
#include "support/fifowatchdog.h"
#include "support/fulldisk.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/servicedbfixture.h"
#include "support/tempdataroot.h"
#include "support/testfiles.h"
#include "ui/elidedlabel.h"
#include "ui/grafikbutton.h"
#include "ui/infofensterunit.h"
#include "ui/uitest.h"

#include <QApplication>

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QWindow>
#include <QMenuBar>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

using namespace vt;

namespace {

// Answers the file dialogs in place of the user.
class ScriptedChooser : public IFileChooser
{
public:
    QStringList *opens;
    QStringList *saves;
    ScriptedChooser(QStringList *o, QStringList *s)
        : opens(o)
        , saves(s)
    {
    }
    QString OpenFile(QWidget *, const QString &, const QString &, const QString &) override
    {
        return opens->isEmpty() ? QString() : opens->takeFirst();
    }
    QString SaveFile(QWidget *, const QString &, const QString &, const QString &) override
    {
        return saves->isEmpty() ? QString() : saves->takeFirst();
    }
};

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No hint dialog may wait for a click.
        RegistryEintraege.IDMsgH_Codes = false;
        RegistryEintraege.IDInfoFenster = false;
        RegistryEintraege.IDTDT = false;
        test::makeServiceDatabase(root.filePath(QStringLiteral("DATEN/")), QString::fromLatin1(test::kFixtureServices));
        database = std::make_unique<tdatenmodul>();
        datenmodul = database.get();
        ASSERT_TRUE(database->DataModuleCreate());
        window = std::make_unique<TfrmHauptFormular>(parts);
        window->SetFileChooser(std::make_unique<ScriptedChooser>(&opens, &saves));
        messages.clear();
    }
    void TearDown() override
    {
        window.reset();
        datenmodul = nullptr;
        database.reset();
        CloseWithoutAsking = false;
    }

    QString file(const QString &name) const { return root.filePath(name); }
    void changeProject() { window->CurrentProject()->Geaendert = true; }

    test::TempDataRoot root;
    test::MessageRecorder messages;
    TMainWindowParts parts;
    std::unique_ptr<tdatenmodul> database;
    std::unique_ptr<TfrmHauptFormular> window;
    QStringList opens, saves;
};

} // namespace

TEST_F(MainWindowTest, CloseQueryAsksWhatTheStateNeeds)
{
    const struct {
        bool changed;
        bool named;
        QList<MsgButton> answers;
        QStringList saveDialog;
        bool closes;
        bool saved;
        int questions;
    } cases[] = {
        {false, false, {MsgYes}, {}, true, false, 1},
        {false, true, {MsgNo}, {}, false, false, 1},
        {true, true, {MsgYes, MsgYes}, {}, true, true, 2},
        {true, true, {MsgYes, MsgNo}, {}, true, false, 2},
        {true, true, {MsgYes, MsgCancel}, {}, false, false, 2},
        {true, false, {MsgYes, MsgYes}, {QStringLiteral("chosen.sit")}, true, true, 2},
        {true, false, {MsgYes, MsgYes}, {}, false, false, 2},
        {true, false, {MsgYes, MsgNo}, {}, true, false, 2},
        {true, false, {MsgYes, MsgCancel}, {}, false, false, 2},
        {true, false, {MsgNo}, {}, false, false, 1},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(n++);
        window->NewDefaultProject();
        window->VTProjectContainer().FileName = c.named ? file(QStringLiteral("named.sit")) : QString();
        QFile::remove(file(QStringLiteral("named.sit")));
        QFile::remove(file(QStringLiteral("chosen.sit")));
        if (c.changed)
            changeProject();
        messages.clear();
        messages.answers = c.answers;
        saves.clear();
        for (const QString &s : c.saveDialog)
            saves << file(s);
        EXPECT_EQ(window->FormCloseQuery(), c.closes);
        EXPECT_EQ(messages.texts.size(), c.questions);
        const bool saved = QFile::exists(file(QStringLiteral("named.sit"))) || QFile::exists(file(QStringLiteral("chosen.sit")));
        EXPECT_EQ(saved, c.saved);
    }
    CloseWithoutAsking = true;
    messages.clear();
    changeProject();
    EXPECT_TRUE(window->FormCloseQuery());
    EXPECT_TRUE(messages.texts.isEmpty());
}

// Yes to saving a named project whose save then fails: the program says so
// and stays where it was, with the typed work, on every way out of it.
TEST_F(MainWindowTest, AFailedSaveOfANamedProjectKeepsTheWindowAndTheWork)
{
    QFile notAFolder(file(QStringLiteral("plain")));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly)); // no file can be made below it
    notAFolder.close();
    const QString named = file(QStringLiteral("plain/named.sit"));
    const struct {
        const char *command;
        QList<MsgButton> answers; // quit?, then save?
    } roads[] = {
        {"DateiBeendenCmd", {MsgYes, MsgYes}},
        {nullptr, {MsgYes, MsgYes}}, // the title bar
        {"DateiNeuCmd", {MsgYes}},
    };
    window->show();
    for (const auto &road : roads) {
        SCOPED_TRACE(road.command ? road.command : "title bar");
        window->VTProjectContainer().FileName = named;
        window->CurrentProject()->ProjektDetails.setTitle(QStringLiteral("typed work"));
        changeProject();
        messages.clear();
        messages.answers = road.answers;
        if (road.command)
            window->findChild<QAction *>(QLatin1String(road.command))->trigger();
        else
            window->close();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->VTProjectContainer().FileName, named);
        EXPECT_EQ(window->CurrentProject()->ProjektDetails.Title(), QStringLiteral("typed work"));
        EXPECT_TRUE(window->CurrentProject()->Geaendert);
        ASSERT_EQ(messages.texts.size(), road.answers.size() + 1);
        EXPECT_TRUE(messages.texts.last().contains(named)) << messages.texts.last().toStdString();
    }
    CloseWithoutAsking = true;
    window->close();
}

TEST_F(MainWindowTest, ModalToolsKeepThePageAndReselectTheButton)
{
    int runs = 0;
    parts.tools.insert(tools::Ranker, [&](TfrmHauptFormular &w) {
        ++runs;
        EXPECT_TRUE(w.SectionButton(7)->Selected());
    });
    window = std::make_unique<TfrmHauptFormular>(parts);
    window->ShowSection(4);
    window->SetCountText(QStringLiteral("No. 3"));
    window->ShowSection(7);
    window->ShowSection(6); // a tool the parts leave out does nothing
    window->ShowSection(7);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(window->VisiblePage(), 3);
    EXPECT_EQ(window->CurrentSection(), 4);
    for (int section = 1; section <= 7; ++section)
        EXPECT_EQ(window->SectionButton(section)->Selected(), section == 4) << section;
    EXPECT_EQ(window->StatusPanelText(1), QStringLiteral("No. 3"));
    EXPECT_EQ(window->StatusPanelText(0), QStringLiteral("std-db"));
    EXPECT_TRUE(messages.texts.isEmpty());
}

// Qt's own dialogs and standard buttons speak the interface language.
TEST_F(MainWindowTest, QtsOwnDialogsFollowTheLanguage)
{
    const struct {
        int language;
        const char *lookIn, *fileName, *cancel;
    } cases[] = {
        {LangGerman, "Suchen in:", "Dateiname:", "Abbrechen"},
        {LangFrench, "Voir dans :", "Nom de fichier :", "Annuler"},
        {LangEnglish, "Look in:", "File name:", "Cancel"},
    };
    const auto text = [](const QString &t) { return QString(t).remove(QLatin1Char('&')).toStdString(); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        window->ChooseLanguage(c.language);
        QFileDialog saveAs;
        saveAs.setOption(QFileDialog::DontUseNativeDialog);
        saveAs.setAcceptMode(QFileDialog::AcceptSave);
        EXPECT_EQ(text(saveAs.findChild<QLabel *>(QStringLiteral("lookInLabel"))->text()), c.lookIn);
        EXPECT_EQ(text(saveAs.findChild<QLabel *>(QStringLiteral("fileNameLabel"))->text()), c.fileName);
        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(text(box.button(QMessageBox::Cancel)->text()), c.cancel);
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        EXPECT_EQ(text(buttons.button(QDialogButtonBox::Cancel)->text()), c.cancel);
    }
}

// The info window shows the window's description in the language the user
// switches to: the greeting at start, a section's description later.
TEST_F(MainWindowTest, TheInfoWindowFollowsTheLanguage)
{
    RegistryEintraege.IDInfoFenster = true;
    window->show();
    QTest::qWait(1); // the start-up work runs once the window is shown
    TfrmInfoFenster *info = TfrmInfoFenster::instance();
    ASSERT_TRUE(info);
    const StringTable st(QStringLiteral("hauptformular"));
    window->ChooseLanguage(LangGerman);
    EXPECT_TRUE(info->Text().startsWith(st.text(QStringLiteral("ST_39"), LangGerman))) << info->Text().toStdString();
    window->ShowSection(2);
    for (int language : {LangFrench, LangEnglish}) {
        window->ChooseLanguage(language);
        EXPECT_EQ(info->Text(), st.text(QStringLiteral("ST_5"), language)) << language;
    }
    window->hide();
    TfrmInfoFenster::Release();
    RegistryEintraege.IDInfoFenster = false;
}

TEST_F(MainWindowTest, SubmissionDatesTravelWithTheProject)
{
    const QDateTime when(QDate(2004, 5, 6), QTime(7, 8, 9));
    ASSERT_TRUE(database->SetSubmitDate(1, when));
    ASSERT_TRUE(database->SetSubmitDate(2, QDateTime())); // never
    window->CurrentProject()->ProjektDetails.setTitle(QStringLiteral("My site"));
    ASSERT_TRUE(window->SaveProject(file(QStringLiteral("p.sit"))));
    EXPECT_EQ(window->FileMenuList().Items(), QStringList({file(QStringLiteral("p.sit"))}));

    ASSERT_TRUE(database->SetAllSubmitDates(QDateTime(QDate(2010, 1, 1), QTime(0, 0))));
    QString opened;
    ASSERT_TRUE(window->OpenProject(file(QStringLiteral("p.sit")), opened));
    EXPECT_EQ(opened, file(QStringLiteral("p.sit")));
    EXPECT_EQ(window->CurrentProject()->ProjektDetails.Title(), QStringLiteral("My site"));
    EXPECT_EQ(database->Service(1)->ZuletztRegistriert, when);
    EXPECT_FALSE(database->Service(2)->ZuletztRegistriert.isValid());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Veltrane! - p.sit"));
}

// Opening a project writes its submission dates into the list of services;
// when the database refuses that, one message names the database and the
// reason, and the project is open all the same. While the database cannot be
// read, a save that would lose the dates is refused.
TEST_F(MainWindowTest, DatesTheDatabaseRefusesNameItAndTheReason)
{
    window->CurrentProject()->ProjektDetails.setTitle(QStringLiteral("Dated"));
    ASSERT_TRUE(window->SaveProject(file(QStringLiteral("p.sit"))));
    ASSERT_TRUE(database->CloseDatabase());
    test::makeServiceDatabase(root.filePath(QStringLiteral("DATEN/")), QString::fromLatin1(test::kFixtureServices),
                              test::kServicesBehindOtherData);
    ASSERT_TRUE(database->OpenDatabase());
    ASSERT_TRUE(database->SetAllSubmitDates(QDateTime(QDate(2010, 1, 1), QTime(0, 0))));
    window->NewProject(false);
    messages.clear();
    const QString database = QDir::toNativeSeparators(root.filePath(QStringLiteral("DATEN/services.db")));
    QString opened;
    const test::FileSizeLimit limit(test::kRowsBeyondLimit);
    EXPECT_TRUE(window->OpenProject(file(QStringLiteral("p.sit")), opened));
    EXPECT_EQ(messages.texts,
              QStringList{QStringLiteral("The submission dates of this project could not be stored in the list of "
                                         "search services. The search-service database %1 could not be written: the "
                                         "file would be larger than the system allows.")
                              .arg(database)})
        << messages.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window->CurrentProject()->ProjektDetails.Title(), QStringLiteral("Dated"));

    messages.clear();
    EXPECT_FALSE(window->SaveProject(file(QStringLiteral("q.sit"))));
    EXPECT_EQ(messages.texts,
              QStringList{QStringLiteral("The file %1 could not be saved: The search-service database %2 could not be "
                                         "read: the file would be larger than the system allows.")
                              .arg(file(QStringLiteral("q.sit")), database)})
        << messages.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("q.sit"))));
}

TEST_F(MainWindowTest, CancelledSaveAsInsideOpenLoadsNothing)
{
    ASSERT_TRUE(window->SaveProject(file(QStringLiteral("other.sit"))));
    window->NewProject(false);
    window->CurrentProject()->ProjektDetails.setTitle(QStringLiteral("unsaved work"));
    changeProject();
    messages.answers = {MsgYes}; // save the current data? yes - then Save As is cancelled
    QString opened;
    EXPECT_FALSE(window->OpenProject(file(QStringLiteral("other.sit")), opened));
    EXPECT_EQ(window->CurrentProject()->ProjektDetails.Title(), QStringLiteral("unsaved work"));
    EXPECT_TRUE(window->CurrentProject()->Geaendert);
    EXPECT_TRUE(opened.isEmpty());
}

// Ctrl+S on a disk that fills up, on a saved project and on a new one (Save
// As): the error names the file, the old file stays whole, and neither the
// status bar nor the caption nor the project's changed mark says saved.
TEST_F(MainWindowTest, SaveOnAFullDiskSaysSoAndKeepsTheOldFile)
{
    const QString saved = file(QStringLiteral("p.sit"));
    ASSERT_TRUE(window->SaveProject(saved));
    const QByteArray before = test::readFile(saved);
    QString opened;
    ASSERT_TRUE(window->OpenProject(saved, opened));
    window->show();
    const StringTable st(QStringLiteral("hauptformular"));
    const QString fresh = file(QStringLiteral("new.sit"));
    for (const QString &path : {saved, fresh}) {
        if (path == fresh) {
            messages.answers = {MsgNo}; // the changes typed above go
            ASSERT_TRUE(window->NewProject(false));
            saves = QStringList{fresh};
        }
        window->CurrentProject()->ProjektDetails.setTitle(QStringLiteral("typed since"));
        changeProject();
        const QString title = window->windowTitle();
        const QString status = window->StatusPanelText(2);
        messages.clear();
        // The key goes to the window the user works in.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        {
            const test::FileSizeLimit fullDisk(256);
            QTest::keySequence(window.get(), QKeySequence(Qt::CTRL | Qt::Key_S));
        }
        ASSERT_EQ(messages.texts.size(), 1) << path.toStdString();
        const QString why = path + QStringLiteral(": ")
                            + StringTable(QStringLiteral("global")).text(QStringLiteral("SaveFileTooBig"));
        EXPECT_EQ(messages.texts.first(), Format(st.text(QStringLiteral("SaveFailed")), path, why));
        EXPECT_EQ(window->windowTitle(), title);
        EXPECT_EQ(window->StatusPanelText(2), status);
        EXPECT_NE(window->StatusPanelText(2), Format(st.text(QStringLiteral("ST_81")), path));
        EXPECT_TRUE(window->CurrentProject()->Geaendert);
    }
    EXPECT_EQ(test::readFile(saved), before);
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_EQ(QDir(root.path()).entryList({QStringLiteral(".*veltrane-save*")}, QDir::Files | QDir::Hidden), QStringList());

    // A FIFO chosen in Save As is refused by name, in the interface language,
    // and stays a FIFO.
    const QString fifo = file(QStringLiteral("pipe.sit"));
    const test::FifoWatchdog watchdog(fifo);
    window->ChooseLanguage(LangGerman);
    saves = QStringList{fifo};
    messages.clear();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keySequence(window.get(), QKeySequence(Qt::CTRL | Qt::Key_S));
    const QString why = Format(StringTable(QStringLiteral("global")).text(QStringLiteral("SaveNotRegular"), LangGerman), fifo);
    EXPECT_EQ(messages.texts, QStringList{Format(st.text(QStringLiteral("SaveFailed"), LangGerman), fifo, why)});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Veltrane! - <Neue Datei>"));
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_FALSE(watchdog.released()) << "the FIFO was opened";
    window->ChooseLanguage(LangEnglish);
    window->hide();
}

TEST_F(MainWindowTest, BadFilesGiveTheMessageAndAFreshProject)
{
    QFile bad(file(QStringLiteral("bad.sit")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("TPF0\x10TVTProjectContai");
    bad.close();
    const int language = window->CurrentProject()->ProjektDetails.Language();
    const int country = window->CurrentProject()->ProjektDetails.country();
    ASSERT_NE(language, 0); // a new project takes the interface language's defaults
    window->CurrentProject()->ProjektDetails.setTitle(QStringLiteral("before"));
    QString opened = QStringLiteral("x");
    EXPECT_FALSE(window->OpenProject(file(QStringLiteral("bad.sit")), opened));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(messages.texts.last().contains(QStringLiteral("Error while loading file")));
    EXPECT_TRUE(window->CurrentProject()->ProjektDetails.Title().isEmpty());
    EXPECT_EQ(window->CurrentProject()->ProjektDetails.Language(), language); // as File > New gives it
    EXPECT_EQ(window->CurrentProject()->ProjektDetails.country(), country);
    EXPECT_TRUE(window->FileMenuList().Items().isEmpty()); // only loaded projects are remembered
}

TEST_F(MainWindowTest, LanguageSwitchTouchesOnlyANewDefaultProject)
{
    window->ChooseLanguage(2);
    EXPECT_EQ(window->CurrentProject()->ProjektDetails.Language(), 16);
    EXPECT_EQ(window->CurrentProject()->ProjektDetails.country(), 81);
    EXPECT_FALSE(window->VTProjectContainer().AnyChanged());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Veltrane! - <Neue Datei>"));

    changeProject();
    window->ChooseLanguage(3);
    EXPECT_EQ(window->CurrentProject()->ProjektDetails.Language(), 16);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Veltrane! - <Nouveau fichier>"));
    window->ChooseLanguage(1);
}

TEST_F(MainWindowTest, FailedDatabaseSwitchPutsTheTickBack)
{
    QAction *item = window->findChild<QAction *>(QStringLiteral("DateiBenutzerDatenbank"));
    ASSERT_TRUE(item);
    // The user database is not there.
    QFile::remove(root.filePath(QStringLiteral("DATEN/CUSTOM/services.db")));
    item->setChecked(true);
    window->DateiBenutzerDatenbankExecute(true);
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(window->StatusPanelText(0), QStringLiteral("std-db"));
    EXPECT_TRUE(messages.texts.last().contains(QStringLiteral("custom database")));
}

namespace {

// Another program's connection holding a database in an exclusive transaction.
class HeldDatabase
{
public:
    explicit HeldDatabase(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setDatabaseName(path);
        held = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~HeldDatabase()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name());
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name());
    }
    static QString name() { return QStringLiteral("other program"); }
    bool held = false;
};

} // namespace

// A switch that fails says, after the general sentence, what is wrong with
// the file and names it, in the user's language; the database in use stays.
TEST_F(MainWindowTest, FailedDatabaseSwitchNamesTheFileAndTheFault)
{
    QAction *item = window->findChild<QAction *>(QStringLiteral("DateiBenutzerDatenbank"));
    ASSERT_TRUE(item);
    const QString custom = UserDatabaseFolder() + QLatin1String(kServiceDatabaseFile);
    const QString standard = StandardDatabaseFolder() + QLatin1String(kServiceDatabaseFile);
    const QString customShown = QDir::toNativeSeparators(custom);
    const QString standardShown = QDir::toNativeSeparators(standard);
    const QString tail = QStringLiteral("\n\nThe file has been left unchanged. Install Veltrane! again or put back a "
                                        "copy of the file.");
    enum Fault { Held, View, Fifo };
    const struct {
        const char *what;
        int language;
        bool toStandard; // from the custom database back to the standard one
        Fault fault;
        QString expected;
    } cases[] = {
        {"custom in use", LangEnglish, false, Held,
         QStringLiteral("An error occurred while loading the custom database!\n\nThe search-service database %1 is in "
                        "use by another program (a second start of Veltrane!, or the database editor). Close that "
                        "program and try again.").arg(customShown)},
        {"custom in use, German", LangGerman, false, Held,
         QStringLiteral("Beim Laden der Benutzer-Datenbank ist ein Fehler aufgetreten!\n\nDie Suchdienst-Datenbank %1 "
                        "wird von einem anderen Programm verwendet (einem zweiten Start von Veltrane! oder dem "
                        "Datenbank-Editor). Beenden Sie dieses Programm und versuchen Sie es erneut.").arg(customShown)},
        {"standard in use, French", LangFrench, true, Held,
         QStringLiteral("Une erreur s'est produite lors du chargement de la base de données standard !\n\nLa base de "
                        "données des services de recherche %1 est utilisée par un autre programme (un second "
                        "démarrage de Veltrane! ou l'éditeur de base de données). Fermez ce programme et réessayez.")
             .arg(standardShown)},
        {"custom dba is a view", LangEnglish, false, View,
         QStringLiteral("An error occurred while loading the custom database!\n\nThe search-service database %1 is "
                        "damaged: dba is not a table.").arg(customShown) + tail},
        {"custom is a FIFO", LangEnglish, false, Fifo,
         QStringLiteral("An error occurred while loading the custom database!\n\n%1 was not read: it is no ordinary "
                        "file but a device, a pipe or a folder.").arg(customShown) + tail},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        test::makeServiceDatabase(UserDatabaseFolder(), QString());
        LanguageDispatcher::instance().setActiveLanguage(c.language);
        if (c.toStandard) {
            item->trigger();
            ASSERT_TRUE(database->UsingUserDatabase());
        }
        const QString target = c.toStandard ? standard : custom;
        if (c.fault == View) {
            test::makeServiceDatabase(UserDatabaseFolder(), QString(),
                                      {QStringLiteral("ALTER TABLE dba RENAME TO services"),
                                       QStringLiteral("CREATE VIEW dba AS SELECT * FROM services")});
        }
        std::optional<test::FifoWatchdog> fifo;
        if (c.fault == Fifo) {
            ASSERT_TRUE(QFile::remove(custom));
            fifo.emplace(custom);
        }
        std::optional<HeldDatabase> other;
        if (c.fault == Held) {
            other.emplace(target);
            ASSERT_TRUE(other->held);
        }
        messages.clear();
        item->trigger();
        ASSERT_EQ(messages.types, QList<MsgType>{MsgType::Error});
        EXPECT_EQ(messages.texts[0], c.expected) << messages.texts[0].toStdString();
        EXPECT_EQ(item->isChecked(), c.toStandard);
        EXPECT_EQ(database->UsingUserDatabase(), c.toStandard);
        if (fifo) {
            EXPECT_FALSE(fifo->released()) << "the FIFO was opened";
            fifo.reset();
            QFile::remove(custom);
        }
        other.reset();
        if (c.toStandard)
            item->trigger();
        ASSERT_FALSE(database->UsingUserDatabase());
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

// Settings that cannot be written at the end are reported with the file's
// name and the writer's own reason, in every language: a folder in the
// file's place, or a file that would be larger than the system allows.
TEST_F(MainWindowTest, SettingsThatCannotBeWrittenAreNamed)
{
    const QString file = QDir::toNativeSeparators(SettingsFilePath());
    const StringTable global(QStringLiteral("global"));
    const struct {
        int language;
        bool fullDisk; // else "vt.ini" is a folder
        QString expected;
    } cases[] = {
        {LangEnglish, false,
         QStringLiteral("An error occurred while writing the settings file %1. Check your system!\n\n").arg(file)
             + Format(global.text(QStringLiteral("SaveNotRegular"), LangEnglish), file)},
        {LangGerman, true,
         QStringLiteral("Beim Schreiben der Einstellungsdatei %1 ist ein Fehler aufgetreten. Bitte überprüfen Sie Ihr "
                        "System!\n\n%1: ").arg(file) + global.text(QStringLiteral("SaveFileTooBig"), LangGerman)},
        {LangFrench, false,
         QStringLiteral("Une erreur s'est produite lors de l'écriture du fichier de paramètres %1. Vérifiez votre "
                        "système !\n\n").arg(file) + Format(global.text(QStringLiteral("SaveNotRegular"), LangFrench), file)},
    };
    for (const auto &c : cases) {
        LanguageDispatcher::instance().setActiveLanguage(c.language);
        QDir(SettingsFilePath()).removeRecursively();
        QFile::remove(SettingsFilePath());
        if (!c.fullDisk)
            ASSERT_TRUE(QDir().mkpath(SettingsFilePath()));
        messages.clear();
        window->show();
        CloseWithoutAsking = true;
        {
            std::optional<test::FileSizeLimit> fullDisk;
            if (c.fullDisk)
                fullDisk.emplace(16);
            window->close();
        }
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_EQ(messages.texts[0], c.expected) << messages.texts[0].toStdString();
        EXPECT_EQ(messages.types, QList<MsgType>{MsgType::Error});
        EXPECT_EQ(QFileInfo(SettingsFilePath()).isDir(), !c.fullDisk);
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}


namespace {

// What a user sees as broken in a window: a menu behind the menu bar's
// extension, a caption cut short, controls lying over each other. Texts
// that elide by design (with the whole text as tool tip) are left out.
QStringList layoutFaults(QMainWindow *window)
{
    QStringList faults;
    QMenuBar *bar = window->menuBar();
    for (QAction *menu : bar->actions())
        if (!bar->rect().contains(bar->actionGeometry(menu)))
            faults << QStringLiteral("menu hidden: ") + menu->text();
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.removeIf([](const QWidget *w) { return !w->isVisible() || w->isWindow(); });
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        QWidget *w = widgets.at(i);
        QString caption;
        int needed = 0;
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap() && !qobject_cast<TElidedLabel *>(w)) {
            caption = label->text();
            needed = label->sizeHint().width();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w); button && !button->text().isEmpty()) {
            caption = button->text();
            needed = button->sizeHint().width();
        } else if (auto *group = qobject_cast<QGroupBox *>(w); group && !group->title().isEmpty()) {
            caption = group->title();
            needed = group->fontMetrics().horizontalAdvance(QString(caption).remove(QLatin1Char('&'))) + 16;
        }
        if (!caption.isEmpty() && w->width() < needed)
            faults << QStringLiteral("cut: %1 (%2 < %3)").arg(caption).arg(w->width()).arg(needed);
        for (qsizetype j = i + 1; j < widgets.size(); ++j) {
            const QWidget *other = widgets.at(j);
            if (other->parentWidget() == w->parentWidget() && w->geometry().intersects(other->geometry()))
                faults << QStringLiteral("overlap: %1 %2").arg(w->objectName(), other->objectName());
        }
    }
    return faults;
}

} // namespace

TEST_F(MainWindowTest, LooksRightInEveryLanguage)
{
    window->show();
    for (int lang : {1, 2, 3}) {
        window->ChooseLanguage(lang);
        for (int section : {1, 5}) {
            window->ShowSection(section);
            QApplication::processEvents(); // the layouts follow the new texts
            EXPECT_EQ(layoutFaults(window.get()).join(QLatin1Char('\n')).toStdString(), "")
                << "language " << lang << ", section " << section;
        }
        test::saveScreenshot(window.get(), QStringLiteral("mainwindow-%1").arg(lang));
    }
    window->ChooseLanguage(1);
    window->hide();
}

// The hint of the control under the mouse reaches status panel 2, and the
// info window too when it follows the mouse; a long hint is elided there
// with the whole text as the panel's tool tip.
TEST_F(MainWindowTest, MouseHintsReachTheStatusBarAndTheInfoWindow)
{
    window->resize(800, 600);
    window->show();
    TGrafikButton *button = window->SectionButton(3);
    button->setToolTip(QStringLiteral("Submit automatically"));
    const QString description = window->WndDescription();
    const bool followsMouse = RegistryEintraege.IDInfoFensterMausSensitiv;

    RegistryEintraege.IDInfoFensterMausSensitiv = false;
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(window->StatusPanelText(2), button->toolTip());
    EXPECT_EQ(window->WndDescription(), description);

    RegistryEintraege.IDInfoFensterMausSensitiv = true;
    button->setToolTip(QStringLiteral("A hint long enough to be cut in the status bar. ").repeated(6));
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(window->StatusPanelText(2), button->toolTip());
    EXPECT_EQ(window->WndDescription(), button->toolTip());
    auto *panel = window->findChild<TElidedLabel *>(QStringLiteral("StatusPanel2"));
    ASSERT_TRUE(panel);
    EXPECT_NE(panel->shownText(), panel->text());
    EXPECT_EQ(panel->toolTip(), button->toolTip());
    window->hide();
    RegistryEintraege.IDInfoFensterMausSensitiv = followsMouse;
}

// Every key of the menu reaches its command while an editor of the window has
// the focus, and the editor keeps its text (a line edit binds Ctrl+U to
// erasing its line, Ctrl+X to cutting).
TEST_F(MainWindowTest, MenuKeysWinOverTheEditorsBindings)
{
    QPointer<QLineEdit> line;
    QPointer<QPlainTextEdit> memo;
    parts.createMetaTagPage = [&](TfrmHauptFormular &) {
        auto *page = new QWidget;
        line = new QLineEdit(QStringLiteral("typed text"), page);
        memo = new QPlainTextEdit(QStringLiteral("memo text"), page);
        memo->move(0, 40);
        return page;
    };
    window = std::make_unique<TfrmHauptFormular>(parts);
    window->ShowSection(2);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(line && memo);

    int keys = 0;
    for (QAction *a : window->findChildren<QAction *>()) {
        if (a->shortcut().isEmpty() || !a->isEnabled())
            continue;
        // Only the key's arrival counts here; the commands themselves are
        // tested elsewhere. Exit's Ctrl+X is Cut in an editor.
        const bool editing = a->shortcut() == QKeySequence(QKeySequence::Cut);
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        QSignalSpy spy(a, &QAction::triggered);
        for (QWidget *editor : {static_cast<QWidget *>(line), static_cast<QWidget *>(memo)}) {
            editor->setFocus();
            QTest::keySequence(editor, a->shortcut());
            ++keys;
        }
        EXPECT_EQ(spy.count(), editing ? 0 : 2) << a->objectName().toStdString() << " "
                                                << a->shortcut().toString().toStdString();
    }
    EXPECT_GE(keys, 2 * 16); // the File, Tools and Go to keys
    EXPECT_EQ(line->text(), QStringLiteral("typed text"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("memo text"));
}

// The window opens where it was closed; a place off the screen is moved onto it.
TEST_F(MainWindowTest, KeepsItsPlaceAcrossRestarts)
{
    window->show();
    window->move(7, 77); // the window fills nearly all of the test's screen
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->windowHandle()->framePosition() == QPoint(7, 77); }));
    ASSERT_TRUE(window->close());
    window = std::make_unique<TfrmHauptFormular>(parts);
    EXPECT_EQ(window->pos(), QPoint(7, 77));

    IniFile ini(SettingsFilePath());
    ASSERT_TRUE(ini.load());
    ini.writeInteger(QStringLiteral("MainWindow"), QStringLiteral("Left"), -20000);
    ini.writeInteger(QStringLiteral("MainWindow"), QStringLiteral("Top"), -20000);
    ASSERT_TRUE(ini.save());
    window = std::make_unique<TfrmHauptFormular>(parts);
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()))
        << window->x() << "," << window->y();
}

// The database marker and the section text follow every language switch.
TEST_F(MainWindowTest, TheStatusBarFollowsTheLanguage)
{
    test::makeServiceDatabase(UserDatabaseFolder(), QString::fromLatin1(test::kFixtureServices));
    window->ShowSection(1);
    window->DateiBenutzerDatenbankExecute(true);
    ASSERT_TRUE(datenmodul->UsingUserDatabase());
    const StringTable st(QStringLiteral("hauptformular"));
    for (int language : {LangGerman, LangFrench, LangEnglish}) {
        window->ChooseLanguage(language);
        EXPECT_EQ(window->StatusPanelText(0), st.text(QStringLiteral("UserDb"), language)) << language;
        EXPECT_EQ(window->StatusPanelText(2), st.text(QStringLiteral("ST_1"), language)) << language;
    }
    EXPECT_EQ(window->StatusPanelText(0), QStringLiteral("user-db"));
    window->DateiBenutzerDatenbankExecute(false);
    EXPECT_EQ(window->StatusPanelText(0), QStringLiteral("std-db"));
}

namespace {

// The main window with its real pages.
class MainWindowPagesTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        parts = MainWindowParts();
        MainWindowTest::SetUp();
        window->show();
        QApplication::processEvents();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        details = qobject_cast<tfrmkenndaten *>(window->DetailsPage()->Widget());
        ASSERT_TRUE(details);
    }
    tfrmkenndaten *details = nullptr;
};

} // namespace

// F2 shows section 1 with the focus in its first field: what is typed goes
// there, Tab goes on to the next field, and the tool bar's buttons are Tab
// stops too (New, Save and Open without Alt letters of their own, which the
// menu bar has).
TEST_F(MainWindowPagesTest, F2PutsTheFocusIntoTheTitle)
{
    window->ShowSection(3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(window->CurrentSection(), 1);
    EXPECT_EQ(QApplication::focusWidget(), details->TitleEdit);
    QTest::keyClicks(QApplication::focusWidget(), "Typed");
    EXPECT_EQ(details->TitleEdit->text(), QStringLiteral("Typed"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), details->URLEdit);

    // The tool bar's buttons follow each other in Tab's order as they stand.
    QWidget *previous = nullptr;
    for (QAction *action : details->ToolBarKenndaten->actions()) {
        auto *button = qobject_cast<QToolButton *>(details->ToolBarKenndaten->widgetForAction(action));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->focusPolicy(), Qt::TabFocus) << button->text().toStdString();
        if (button != details->TBtnHilfe)
            EXPECT_TRUE(button->shortcut().isEmpty()) << button->text().toStdString();
        if (previous) {
            previous->setFocus(Qt::TabFocusReason);
            QTest::keyClick(previous, Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), button) << button->text().toStdString();
        }
        previous = button;
    }
    for (int language : {LangGerman, LangFrench, LangEnglish}) {
        window->ChooseLanguage(language);
        QApplication::processEvents();
        test::saveScreenshot(window.get(), QStringLiteral("mainwindow-section1-%1").arg(language));
    }
}

// F1 on a desktop without a web browser says how to set one up: the
// variable BROWSER, or xdg-mime.
TEST_F(MainWindowTest, HelpWithoutABrowserSaysHowToSetOneUp)
{
    QList<QUrl> asked;
    UrlOpener::instance().setLauncher([&asked](const QUrl &url) {
        asked << url;
        return false;
    });
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    QTest::keyClick(focused, Qt::Key_F1);
    UrlOpener::instance().setLauncher(&UrlOpener::desktopLauncher);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().isLocalFile());
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts.first().endsWith(
        StringTable(QStringLiteral("urlopener")).text(QStringLiteral("BrowserAdvice"))))
        << messages.texts.first().toStdString();
    EXPECT_TRUE(messages.texts.first().contains(QStringLiteral("BROWSER")));
    EXPECT_TRUE(messages.texts.first().contains(QStringLiteral("xdg-mime default")));
    window->hide();
}

// Dates follow the interface language, not the machine's: from the start
// and after every switch through the Language menu, the status list and the
// RTF report write a submission's date as the chosen language does.
TEST_F(MainWindowTest, DatesFollowTheInterfaceLanguage)
{
    const QLocale machine;
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan)); // the machine speaks another language
    const QDateTime when(QDate(2026, 12, 18), QTime(3, 53, 44));
    const auto expected = [&when](QLocale::Language language, QLocale::Country country) {
        return QLocale(language, country).toString(when, QLocale::ShortFormat);
    };
    window.reset();
    RegistryEintraege.IDUISprache = LangGerman;
    window = std::make_unique<TfrmHauptFormular>(parts);
    RegistryEintraege.IDUISprache = LangEnglish;
    window->CurrentProject()->Status.Add().Date = when;
    window->show();
    window->ShowSection(5);
    const QTreeWidget *list = window->StatusViewPage()->OvcDataReportViewStatus;
    const auto shownDate = [list] {
        for (int column = 0; column < list->columnCount(); ++column)
            if (list->headerItem()->text(column) == StringTable(QStringLiteral("statusview")).text(QStringLiteral("ST_27")))
                return list->topLevelItemCount() ? list->topLevelItem(0)->text(column) : QString();
        return QString();
    };
    EXPECT_EQ(shownDate().toStdString(), expected(QLocale::German, QLocale::Germany).toStdString());

    const struct {
        const char *item;
        QLocale::Language language;
        QLocale::Country country;
    } switches[] = {
        {"LangFrench", QLocale::French, QLocale::France},
        {"LangEnglish", QLocale::English, QLocale::UnitedKingdom},
        {"LangGerman", QLocale::German, QLocale::Germany},
    };
    for (const auto &s : switches) {
        SCOPED_TRACE(s.item);
        window->findChild<QAction *>(QLatin1String(s.item))->trigger();
        EXPECT_EQ(shownDate().toStdString(), expected(s.language, s.country).toStdString());
        TReportData report;
        report.written = when;
        EXPECT_TRUE(FillReportTemplate(QStringLiteral("#D"), report)
                        .startsWith(QLocale(s.language, s.country).toString(when.date(), QLocale::ShortFormat)));
    }
    window->findChild<QAction *>(QStringLiteral("LangEnglish"))->trigger();
    window->hide();
    QLocale::setDefault(machine);
}

// Stores that go with an action are said once per action when they cannot be
// written, and the windows' places once at the end of the program; each
// message names the file and the writer's reason in the interface language.
// The stores here are folders, so that nothing else fails with them.
TEST_F(MainWindowPagesTest, StoresThatCannotBeWrittenAreSaidOncePerAction)
{
    const StringTable global(QStringLiteral("global"));
    const auto notStored = [&](const char *what, int language, const char *store) {
        const QString why = Format(global.text(QStringLiteral("SaveNotRegular"), language),
                                   QDir::toNativeSeparators(file(QLatin1String(store))));
        return global.text(QLatin1String(what), language).arg(why);
    };
    for (const char *store : {"mru", "mtex.ini", "ma", "autoak.ini"})
        ASSERT_TRUE(QDir().mkpath(file(QLatin1String(store))));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Typed title"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(details->TitleEdit->History(), QStringList{QStringLiteral("Typed title")});

    // Saving and opening a project: the project is saved and opened, and each
    // says once that the list of recent files could not be kept.
    window->ChooseLanguage(LangGerman);
    window->VTProjectContainer().FileName = file(QStringLiteral("named.sit"));
    changeProject();
    messages.clear();
    QTest::keySequence(window.get(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("named.sit"))).isFile());
    EXPECT_EQ(messages.texts.join(u"\n").toStdString(), (notStored("RecentFilesNotStored", LangGerman, "mru")).toStdString());
    opens = QStringList{file(QStringLiteral("named.sit"))};
    messages.clear();
    window->activateWindow(); // back from the wait box
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keySequence(window.get(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(window->VTProjectContainer().FileName, file(QStringLiteral("named.sit")));
    EXPECT_EQ(messages.texts.join(u"\n").toStdString(), (notStored("RecentFilesNotStored", LangGerman, "mru")).toStdString());

    // The manual submission's choices are said when its chooser closes.
    window->ChooseLanguage(LangFrench);
    {
        tfrmmanuelleanmeldungauswahl chooser(database.get(), window.get());
        test::onNextModal([](QWidget *modal) { QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape); });
        messages.clear();
        chooser.exec();
        EXPECT_EQ(messages.texts.join(u"\n").toStdString(), (notStored("SettingsNotStored", LangFrench, "ma")).toStdString());
    }

    // The META explorer's place says nothing while the program runs ...
    window->ChooseLanguage(LangGerman);
    window->ShowSection(2);
    auto *metaTags = window->findChild<tfrmmetatags *>();
    ASSERT_TRUE(metaTags);
    test::FakeVolumeSource volumes({{QFileInfo(root.path()).canonicalFilePath(), "Data", TVolumeKind::Fixed}});
    metaTags->ExplorerVolumes = &volumes;
    bool explorerShown = false;
    test::onNextModal([&](QWidget *explorer) {
        explorerShown = qobject_cast<tfrmmtexplorer *>(explorer) != nullptr;
        explorer->close();
    });
    messages.clear();
    metaTags->EinfuegenExecute();
    EXPECT_TRUE(explorerShown);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'\n').toStdString();

    // ... and is said with the end of the program, once.
    CloseWithoutAsking = true;
    window->close();
    EXPECT_EQ(messages.texts.join(u"\n").toStdString(), (notStored("WindowPlacesNotStored", LangGerman, "mtex.ini")).toStdString());

    // The auto-fill fields store their entries as their window goes: a typed
    // title that cannot be kept is said once for all fields of the window.
    messages.clear();
    details = nullptr;
    window.reset();
    TellPendingSaveFailures(); // as the end of the program does
    EXPECT_EQ(messages.texts.join(u"\n").toStdString(), (notStored("AutoFillNotStored", LangGerman, "autoak.ini")).toStdString());
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}
