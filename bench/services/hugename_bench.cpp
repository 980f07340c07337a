// The start of the service list over a database whose first service has a
// name of many megabytes: the database module opens, the list is read and
// every row's name is taken as the grid shows it. Each start runs in a child
// process of its own, so its peak memory is its own; the table shows the time
// and the peak above a start without the long name. The list holds only what
// it shows, so the peak should stay near one copy of the name (which the
// database engine reads once to cut it) and not grow with the rows shown.
//
//   hugename_bench [MB ...]        names of these sizes (default 25 50 100)
//   hugename_bench --child FOLDER  one start over the data root FOLDER

#include "common/globvars.h"
#include "data/datenmodul.h"
#include "submission/servicelistmodel.h"
#include "support/messagerecorder.h"
#include "support/peakmemory.h"
#include "support/servicedbfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace vt;

namespace {

int child(const QString &folder)
{
    GlobaleVariablen.ProgrammPfad = folder + QLatin1Char('/');
    QElapsedTimer timer;
    timer.start();
    test::MessageRecorder messages;
    tdatenmodul module;
    if (!module.DataModuleCreate())
        return 1;
    TServiceListModel model(&module);
    model.Refresh();
    while (model.canFetchMore())
        model.fetchMore();
    qint64 shown = 0;
    const int name = model.FieldColumn(QStringLiteral("Name"));
    for (int row = 0; row < model.rowCount(); ++row)
        shown += model.data(model.index(row, name)).toString().size();
    std::printf("%.3f %lld %.1f\n", timer.nsecsElapsed() / 1e9, static_cast<long long>(shown),
                measure::PeakKbOfThisProcess() / 1024.0);
    return 0;
}

struct Run {
    bool ok = false;
    double seconds = 0;
    qint64 shown = 0;
    double peakMb = 0;
};

Run start(const QString &folder)
{
    Run run;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), folder});
    if (!process.waitForFinished(-1))
        return run;
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 && fields.size() == 3;
    run.seconds = fields.value(0).toDouble();
    run.shown = fields.value(1).toLongLong();
    run.peakMb = fields.value(2).toDouble();
    return run;
}

// A data root whose standard database holds the fixture's services, the
// first with a name of `mb` megabytes.
void makeRoot(const QString &folder, int mb)
{
    GlobaleVariablen.ProgrammPfad = folder + QLatin1Char('/');
    test::makeServiceDatabase(StandardDatabaseFolder(), QString::fromLatin1(test::kFixtureServices),
                              {QStringLiteral("UPDATE dba SET Name = hex(zeroblob(%1)) WHERE Nr = 1").arg(mb * 512 * 1024)});
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--child"))
        return child(args[1]);
    QList<int> sizes;
    for (const QString &a : args)
        sizes << a.toInt();
    if (sizes.isEmpty())
        sizes = {25, 50, 100};
    QTemporaryDir dir;
    makeRoot(dir.filePath(QStringLiteral("plain")), 0);
    const Run base = start(dir.filePath(QStringLiteral("plain")));
    std::printf("a start without the long name peaks at %.0f MB\n", base.peakMb);
    std::printf("  %8s %8s %14s %10s %8s %12s\n", "name MB", "s", "chars shown", "peak MB", "+MB", "+MB per MB");
    for (int mb : sizes) {
        const QString folder = dir.filePath(QStringLiteral("huge%1").arg(mb));
        makeRoot(folder, mb);
        const Run run = start(folder);
        if (!run.ok) {
            std::printf("  %8d  start failed\n", mb);
            continue;
        }
        std::printf("  %8d %8.2f %14lld %10.0f %8.0f %12.2f\n", mb, run.seconds, static_cast<long long>(run.shown),
                    run.peakMb, run.peakMb - base.peakMb, (run.peakMb - base.peakMb) / mb);
        std::fflush(stdout);
    }
    return 0;
}
