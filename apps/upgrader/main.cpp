// The upgrader replaces the program file by a downloaded one once the program
// has ended. orvanta starts it from its folder with three arguments: the
// program's file name, the new file (below "Updates/") and the program's file
// name again. It waits until the program gives up its single-instance lock,
// swaps the file in and starts the program again. Nobody sees its output:
// a failure leaves its reason in a note the program says at its next start,
// and once the program has ended the old one is started again to say it.
#include "common/format.h"
#include "common/inifile.h"
#include "common/safefile.h"
#include "common/stringtable.h"
#include "shell/engine/singleinstance.h"
#include "shell/engine/updateinstall.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QThread>

#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "upgrader: usage: upgrader PROGRAM Updates/NEWFILE PROGRAM\n");
    return 2;
}

// The reasons speak the interface language the user chose for the program.
void speakTheUsersLanguage(const QString &folder)
{
    vt::IniFile settings(folder + QStringLiteral("vt.ini"));
    if (!settings.load())
        return;
    const int language = settings.readInteger(QStringLiteral("Sdt"), QStringLiteral("IDUISprache"), vt::LangEnglish);
    if (language >= vt::LangEnglish && language <= vt::LangFrench)
        vt::LanguageDispatcher::instance().setActiveLanguage(language);
}

int fail(const QString &folder, const QString &text)
{
    std::fprintf(stderr, "upgrader: %s\n", qPrintable(text));
    QString why;
    if (!vt::LeaveUpgraderNote(folder, text, &why))
        std::fprintf(stderr, "upgrader: %s\n", qPrintable(why));
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    vt::PrepareProcessForSaves();
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4 || args.at(1) != args.at(3) || args.at(1).contains(QLatin1Char('/')))
        return usage();
    const QString folder = QDir::currentPath() + QLatin1Char('/');
    speakTheUsersLanguage(folder);
    const vt::StringTable texts(QStringLiteral("upgrader"));
    const QString program = QDir::current().absoluteFilePath(args.at(1));
    const QString newFile = QFileInfo(args.at(2)).absoluteFilePath();
    const QString updates = QDir::current().absoluteFilePath(QStringLiteral("Updates")) + QLatin1Char('/');
    if (!newFile.startsWith(updates) || !QFileInfo(newFile).isFile())
        return fail(folder, vt::Format(texts.text(QStringLiteral("NotStaged")), QDir::toNativeSeparators(newFile)));

    const QString name = QFileInfo(program).fileName();
    QLockFile lock(vt::SingleInstance::lockFilePath(name));
    lock.setStaleLockTime(0);
    const QDeadlineTimer deadline(120000);
    while (!lock.tryLock(200)) {
        if (deadline.hasExpired() || lock.error() == QLockFile::PermissionError)
            return fail(folder, vt::Format(texts.text(QStringLiteral("NotEnded")), name));
    }
    QString error;
    const bool replaced = vt::ReplaceProgramFile(program, newFile, &error);
    lock.unlock();
    int result = 0;
    if (replaced)
        QFile::remove(newFile);
    else
        result = fail(folder, error);
    // The program comes back in any case: new, or old and saying why not.
    QProcess::startDetached(program, {}, QDir::currentPath());
    return result;
}
