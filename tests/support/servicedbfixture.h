#pragma once

#include "data/servicedatabase.h"
#include "data/sqlscript.h"
#include "support/tempdataroot.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace vt::test {

// Writes an empty database of the program's layout (the user database the
// build makes) to folder/services.db and runs the script on it, then each of
// the single statements (for those a script cannot hold, such as triggers).
inline void makeServiceDatabase(const QString &folder, const QString &statements, const QStringList &single = {})
{
    QDir().mkpath(folder);
    const QString path = folder + QLatin1String(kServiceDatabaseFile);
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/seed/DATEN/CUSTOM/services.db"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QString error;
        EXPECT_TRUE(ExecuteSqlScript(db, statements, &error)) << error.toStdString();
        for (const QString &statement : single) {
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

// Seven services of every kind, mode and state:
//   Nr Name  Kind Manual Ticked Rating LastSubmitted          Flag row
//   1  Alpha S    0      1      4      -                      49
//   2  Beta  S    1      0      2      2003-01-10T10:00:00    16
//   3  Gamma V    0      0      1      2003-01-15T00:00:00    16
//   4  Delta V    1      1      3      -                      5
//   5  Eps   A    0      1      0      2003-01-15T23:59:00    48
//   6  Zeta  A    0      0      -      2003-01-16T00:00:00    -
//   7  eta   S    0      0      2      -                      49
// Alpha has two form fields and two category rows.
inline const char *kFixtureServices = R"(
INSERT INTO dba (Nr, Name, Kategorie, NurManuell, Ausgewaehlt, Bewertung, ZuletztRegistriert, CodeFuerFlagge) VALUES
 (1, 'Alpha', 'S', 0, 1, 4, NULL, 49),
 (2, 'Beta', 'S', 1, 0, 2, '2003-01-10T10:00:00', 16),
 (3, 'Gamma', 'V', 0, 0, 1, '2003-01-15T00:00:00', 16),
 (4, 'Delta', 'V', 1, 1, 3, NULL, 5),
 (5, 'Eps', 'A', 0, 1, 0, '2003-01-15T23:59:00', 48),
 (6, 'Zeta', 'A', 0, 0, NULL, '2003-01-16T00:00:00', NULL),
 (7, 'eta', 'S', 0, 0, 2, NULL, 49);
INSERT INTO dbd (EngineID, FeldNrInZembrat, FeldNameInEngine) VALUES (1, 2, 'url;255'), (1, 15, 'email;');
INSERT INTO dbc (EngineID, KategorieNRInZembrat, KategorieInEngine) VALUES (1, 1, 'general'), (1, 2, 'arch');
)";

// Statements for makeServiceDatabase that move the services' rows behind
// 256 KB of other data: under a file-size limit of kRowsBeyondLimit SQLite
// can still write its journal, but not the changed rows of dba.
inline const QStringList kServicesBehindOtherData = {
    QStringLiteral("CREATE TABLE filler (x)"),
    QStringLiteral("INSERT INTO filler VALUES (zeroblob(256 * 1024))"),
    QStringLiteral("UPDATE dba SET Wartung = printf('%.3000c', '-')"),
};
constexpr long kRowsBeyondLimit = 128 * 1024;

} // namespace vt::test
