// The update manager against an update server of the test on 127.0.0.1: a
// signed list, a database archive, and the ways either can go wrong.
#include "shell/upmanagerunit.h"

#include "shell/engine/singleinstance.h"

#include "common/globvars.h"
#include "common/stringtable.h"
#include "data/datenmodul.h"
#include "support/loopbackserver.h"
#include "ui/detailerklaerungunit.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/servicedbfixture.h"
#include "support/tempdataroot.h"
#include "support/updatefixtures.h"

#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vt;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(folder).relativeFilePath(path), fileBytes(path));
    }
    return out;
}

class UpdateManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegistryEintraege.IDMsgH_Codes = false;
        HintShownThisRun.fill(true);
        test::makeServiceDatabase(root.filePath(QStringLiteral("DATEN/")), QString::fromLatin1(test::kFixtureServices));
        ASSERT_TRUE(database.DataModuleCreate());
        datenmodul = &database;
        AktuelleVersionInfo.VersionSD = QStringLiteral("3.0.0.0");
        AktuelleVersionInfo.VersionOH = QStringLiteral("3.1.0.1");
        AktuelleVersionInfo.VersionDK = QStringLiteral("3.1.0.0");
        AktuelleVersionInfo.VersionGS = QStringLiteral("3.1");
        AktuelleVersionInfo.ProgrammVersion = QStringLiteral("3.1.0.4");
        AktuelleVersionInfo.VertriebsKennung = QStringLiteral("VELTRANE");
        AktuelleVersionInfo.ProgrammSprache = QStringLiteral("ENGLISCH");

        script();
    }
    void TearDown() override { datenmodul = nullptr; }

    // The server's replies: a signed list offering a database update.
    void script()
    {
        // The new database renames the first service.
        const QString made = root.filePath(QStringLiteral("made/"));
        test::makeServiceDatabase(made, QString::fromLatin1(test::kFixtureServices)
                                            + QStringLiteral("UPDATE dba SET Name = 'Omega' WHERE Nr = 1;"));
        zip = test::makeZip({{QStringLiteral("services.db"), fileBytes(made + QStringLiteral("services.db"))}});
        QDir(made).removeRecursively();
        serve(test::updateLine(QStringLiteral("DATENBANK"), QStringLiteral("3.0.1.0"), QStringLiteral("3.0.0.0"),
                               QStringLiteral("DB/DB.ZIP"), zip));
        server.setReply("/v/DB/DB.ZIP", test::ServerReply::text(200, "OK", zip));
    }

    void serve(const QString &plainLine, const QByteArray &signWith = {})
    {
        const QByteArray list = test::cipheredList({plainLine});
        server.setReply("/v/INFOVEL.DAT", test::ServerReply::text(200, "OK", list));
        server.setReply("/v/INFOVEL.DAT.sig", test::ServerReply::text(200, "OK", keys.sign(signWith.isEmpty() ? list : signWith).toBase64()));
    }

    void configure(tfrmupmanager &window, int timeoutMs = 5000)
    {
        UpdateServer s;
        s.listUrl = server.url(QStringLiteral("/v/INFOVEL.DAT"));
        s.baseUrl = server.url(QStringLiteral("/v/"));
        s.user = QStringLiteral("upmanager");
        s.password = QStringLiteral("secret");
        s.publicKey = keys.publicKeyHex();
        s.timeoutMs = timeoutMs;
        window.SetServer(s);
    }

    // The first service's name in the installed database (read beside the
    // module, which holds it exclusively).
    QString serviceOne()
    {
        database.CloseDatabase();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(root.filePath(QStringLiteral("DATEN/services.db")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QString name;
        if (db.open()) {
            QSqlQuery q(QStringLiteral("SELECT Name FROM dba WHERE Nr = 1"), db);
            if (q.next())
                name = q.value(0).toString();
            db.close();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        database.OpenDatabase();
        return name;
    }

    test::TempDataRoot root;
    test::MessageRecorder messages;
    test::LoopbackServer server;
    test::UpdateKeyPair keys;
    tdatenmodul database;
    QByteArray zip;
    StringTable st{QStringLiteral("upmanager")};
};

} // namespace

TEST_F(UpdateManager, DatabaseUpdateIsFoundDownloadedAndInstalled)
{
    tfrmupmanager window(&database);
    configure(window);
    window.show();
    EXPECT_EQ(window.CurrentPage(), 1);
    window.BtnWeiter->click();
    ASSERT_EQ(window.CurrentPage(), 2) << window.MemoFehler[0]->toPlainText().toStdString();
    EXPECT_TRUE(window.LabelOK1->isVisible());
    window.BtnWeiter->click();
    ASSERT_EQ(window.CurrentPage(), 3);
    ASSERT_EQ(window.OvcOutline1->topLevelItemCount(), 1);
    ASSERT_EQ(window.OvcOutline1->topLevelItem(0)->childCount(), 1);
    EXPECT_TRUE(window.OvcOutline1->topLevelItem(0)->child(0)->text(0).contains(QStringLiteral("Update")));
    test::saveScreenshot(&window, QStringLiteral("update-manager-choose"));
    window.BtnWeiter->click();
    ASSERT_EQ(window.CurrentPage(), 4);
    EXPECT_TRUE(window.LabelOK2->isVisible()) << messages.texts.join(QLatin1Char('|')).toStdString();
    window.BtnWeiter->click();
    ASSERT_EQ(window.CurrentPage(), 5);
    window.BtnWeiter->click();
    ASSERT_EQ(window.CurrentPage(), 6);
    EXPECT_EQ(window.Summary(), st.text(QStringLiteral("ST_49")));
    EXPECT_EQ(RegistryEintraege.IDVerSD, QStringLiteral("3.0.1.0"));
    EXPECT_EQ(serviceOne(), QStringLiteral("Omega"));
    EXPECT_GT(database.CountListed(), 0); // open again
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("Updates/DB.ZIP"))));

    // The list and the file were asked for with the server's credentials.
    const auto requests = server.requests();
    ASSERT_GE(requests.size(), 3);
    EXPECT_EQ(requests.first().header("Authorization"), "Basic " + QByteArray("upmanager:secret").toBase64());
    RegistryEintraege.IDVerSD = QString::fromLatin1(kBuiltInVersionSD);
}

TEST_F(UpdateManager, BadListsAndDownloadsLeaveTheDataAsItWas)
{
    const auto before = snapshot(root.path());
    const struct {
        const char *what;
        std::function<void()> arrange;
        int page; // where the wizard stops
    } cases[] = {
        {"tampered list", [&] { serve(test::updateLine(QStringLiteral("DATENBANK"), QStringLiteral("3.0.1.0"),
                                                       QStringLiteral("3.0.0.0"), QStringLiteral("DB/DB.ZIP"), zip),
                                      "what was signed"); }, 7},
        {"no signature", [&] { server.setReply("/v/INFOVEL.DAT.sig", test::ServerReply::text(404, "Not Found", "")); }, 7},
        {"list missing", [&] { server.setReply("/v/INFOVEL.DAT", test::ServerReply::text(404, "Not Found", "")); }, 7},
        {"wrong checksum", [&] { serve(test::updateLine(QStringLiteral("DATENBANK"), QStringLiteral("3.0.1.0"),
                                                        QStringLiteral("3.0.0.0"), QStringLiteral("DB/DB.ZIP"), zip + "x")); }, 4},
        {"file missing", [&] { server.setReply("/v/DB/DB.ZIP", test::ServerReply::text(404, "Not Found", "")); }, 4},
        {"truncated", [&] {
             auto reply = test::ServerReply::text(200, "OK", zip);
             reply.dropAfter = zip.size() / 2;
             server.setReply("/v/DB/DB.ZIP", reply);
         }, 4},
    };
    for (const auto &c : cases) {
        script();
        c.arrange();
        messages.clear();
        tfrmupmanager window(&database);
        configure(window);
        window.show();
        for (int i = 0; i < 4 && window.CurrentPage() < c.page && window.CurrentPage() != 7; ++i)
            window.BtnWeiter->click();
        EXPECT_EQ(window.CurrentPage(), c.page) << c.what;
        if (c.page == 4) {
            EXPECT_TRUE(window.LabelFehler->isVisible()) << c.what;
            EXPECT_FALSE(messages.texts.isEmpty()) << c.what;
        } else {
            EXPECT_FALSE(window.MemoFehler[0]->toPlainText().isEmpty()) << c.what;
        }
        window.hide();
        EXPECT_EQ(snapshot(root.path()), before) << c.what;
    }
}

TEST_F(UpdateManager, CancelStopsAHangingDownloadAndEmptyKeyRefusesEverything)
{
    auto hang = test::ServerReply::text(200, "OK", zip);
    hang.hang = true;
    server.setReply("/v/DB/DB.ZIP", hang);
    tfrmupmanager window(&database);
    configure(window, 60000);
    window.show();
    window.BtnWeiter->click();
    window.BtnWeiter->click();
    ASSERT_EQ(window.CurrentPage(), 3);
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&window] {
        for (QDialog *box : window.findChildren<QDialog *>())
            if (box->isVisible())
                for (QPushButton *b : box->findChildren<QPushButton *>())
                    b->click();
    });
    cancel.start(100);
    window.BtnWeiter->click();
    EXPECT_EQ(window.CurrentPage(), 4);
    EXPECT_TRUE(window.LabelFehler->isVisible());
    ASSERT_FALSE(messages.texts.isEmpty());
    EXPECT_EQ(messages.types.last(), MsgType::Information);
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("Updates"))).isEmpty());

    tfrmupmanager unkeyed(&database);
    configure(unkeyed);
    UpdateServer s;
    s.listUrl = server.url(QStringLiteral("/v/INFOVEL.DAT"));
    unkeyed.SetServer(s);
    EXPECT_FALSE(unkeyed.CheckForUpdates());
}

TEST(Upgrader, ReplacesTheProgramOnceItHasEndedAndStartsIt)
{
    QTemporaryDir folder, runtime;
    const QString program = folder.filePath(QStringLiteral("orvanta"));
    const QString marker = folder.filePath(QStringLiteral("started"));
    auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    write(program, "#!/bin/sh\necho old\n");
    const QByteArray fresh = "#!/bin/sh\necho new > started\n";
    write(folder.filePath(QStringLiteral("Updates/program/orvanta")), fresh);

    // The running program holds its lock; the upgrader waits for it.
    QLockFile running(SingleInstance::lockFilePath(QStringLiteral("orvanta"), runtime.path()));
    ASSERT_TRUE(running.tryLock(0));
    QProcess upgrader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    upgrader.setProcessEnvironment(env);
    upgrader.setWorkingDirectory(folder.path());
    upgrader.start(QStringLiteral(UPGRADER), {QStringLiteral("orvanta"), QStringLiteral("Updates/program/orvanta"),
                                              QStringLiteral("orvanta")});
    ASSERT_TRUE(upgrader.waitForStarted());
    EXPECT_FALSE(upgrader.waitForFinished(700));
    EXPECT_EQ(fileBytes(program), QByteArray("#!/bin/sh\necho old\n"));
    running.unlock();
    ASSERT_TRUE(upgrader.waitForFinished(10000));
    EXPECT_EQ(upgrader.exitCode(), 0) << upgrader.readAllStandardError().toStdString();
    EXPECT_EQ(fileBytes(program), fresh);
    for (int i = 0; i < 50 && !QFile::exists(marker); ++i)
        QThread::msleep(100);
    EXPECT_TRUE(QFile::exists(marker)); // started again

    QProcess refused;
    refused.setWorkingDirectory(folder.path());
    refused.start(QStringLiteral(UPGRADER), {QStringLiteral("orvanta"), QStringLiteral("/etc/passwd"), QStringLiteral("orvanta")});
    ASSERT_TRUE(refused.waitForFinished(10000));
    EXPECT_NE(refused.exitCode(), 0);
}
