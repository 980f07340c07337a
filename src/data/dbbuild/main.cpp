// Build step: makes a search-service database file from SQL scripts.
//   vt_dbbuild OUTPUT.db SCRIPT.sql...
#include "data/sqlscript.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <cstdio>

namespace {

// Runs the scripts in argument order inside one transaction, so a later script can build on tables
// of an earlier one. Returns the exit code.
int buildDatabase(const QString &output, const QStringList &scripts)
{
    // SQLite would open an existing file and keep its tables, so the scripts would run on top of
    // old content.
    QFile::remove(output);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbbuild"));
    db.setDatabaseName(output);
    if (!db.open()) {
        std::fprintf(stderr, "vt_dbbuild: %s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    db.transaction();
    for (const QString &path : scripts) {
        QFile file(path);
        QString error;
        if (!file.open(QIODevice::ReadOnly)
            || !vt::ExecuteSqlScript(db, QString::fromUtf8(file.readAll()), &error)) {
            // When the file does not open, the script is never run and error stays empty, so the
            // file's own reason is printed.
            std::fprintf(stderr, "vt_dbbuild: %s: %s\n", qPrintable(path),
                         qPrintable(error.isEmpty() ? file.errorString() : error));
            // Close before removing, because Windows refuses to delete an open file.
            db.rollback();
            db.close();
            QFile::remove(output);
            return 1;
        }
    }
    const bool committed = db.commit();
    db.close();
    return committed ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // "out.db a.sql" gives two arguments and passes; "out.db" alone gives one and ends with 2.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: vt_dbbuild OUTPUT.db SCRIPT.sql...\n");
        return 2;
    }
    const int result = buildDatabase(args.first(), args.mid(1));
    // Must wait until buildDatabase has returned and its QSqlDatabase handle is gone, otherwise Qt
    // warns that the connection is still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("dbbuild"));
    return result;
}
