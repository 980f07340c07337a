// The upgrader replaces the program file by a downloaded one once the program
// has ended. orvanta starts it from its folder with three arguments: the
// program's file name, the new file (below "Updates/") and the program's file
// name again. It waits until the program gives up its single-instance lock,
// swaps the file in and starts the program again.
#include "common/safefile.h"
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

int fail(const QString &text)
{
    std::fprintf(stderr, "upgrader: %s\n", qPrintable(text));
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    vt::PrepareProcessForSaves();
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4 || args.at(1) != args.at(3) || args.at(1).contains(QLatin1Char('/')))
        return fail(QStringLiteral("usage: upgrader PROGRAM Updates/NEWFILE PROGRAM"));
    const QString program = QDir::current().absoluteFilePath(args.at(1));
    const QString newFile = QFileInfo(args.at(2)).absoluteFilePath();
    const QString updates = QDir::current().absoluteFilePath(QStringLiteral("Updates")) + QLatin1Char('/');
    if (!newFile.startsWith(updates) || !QFileInfo(newFile).isFile())
        return fail(QStringLiteral("the new program must be a file below %1").arg(updates));

    const QString name = QFileInfo(program).fileName();
    QLockFile lock(vt::SingleInstance::lockFilePath(name));
    lock.setStaleLockTime(0);
    const QDeadlineTimer deadline(120000);
    while (!lock.tryLock(200)) {
        if (deadline.hasExpired() || lock.error() == QLockFile::PermissionError)
            return fail(QStringLiteral("%1 did not end; the program was not replaced").arg(name));
    }
    QString error;
    const bool replaced = vt::ReplaceProgramFile(program, newFile, &error);
    lock.unlock();
    if (!replaced)
        return fail(error);
    QFile::remove(newFile);
    QProcess::startDetached(program, {}, QDir::currentPath());
    return 0;
}
