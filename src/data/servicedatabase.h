#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QSqlRecord;

namespace vt {

// The file of a search-service database inside its folder.
inline constexpr const char *kServiceDatabaseFile = "services.db";

// ProgrammPfad + "DATEN/": the standard database.
QString StandardDatabaseFolder();
// ProgrammPfad + "DATEN/CUSTOM/": the user database that vendrel edits.
QString UserDatabaseFolder();

// Dates are stored as ISO text without time zone ("2004-05-06T07:08:09");
// an invalid QDateTime is NULL.
QVariant ToDbDate(const QDateTime &date);
QDateTime FromDbDate(const QVariant &value);

// One row of dba, the services. Nullable numbers are nullopt when empty.
struct ServiceRecord {
    int Nr = 0;
    QString Name;
    QString URL;
    QString ManuellURL;
    QString Action;
    QString Land;
    QString Kategorie; // "S", "V" or "A"
    QString Methode;   // "G" or "P"
    QString Parameter1;
    QDateTime GeprueftAm;
    bool IntFirmen = false;
    int Status = 0;
    bool NurManuell = false;
    std::optional<int> Bewertung;
    std::optional<int> AufnahmeMin;
    std::optional<int> AufnahmeMax;
    bool KostetGeld = false;
    std::optional<int> AkzeptiertTypen;
    QString AkzTypenSonstiges;
    QString AkzeptiertLaender;
    bool Ausgewaehlt = false;
    QDateTime ZuletztRegistriert; // invalid: never submitted
    std::optional<int> CodeFuerFlagge;
    bool Ref = false;
    QString Bemerkung;
    QString BemerkungEN;
    QString BemerkungFR;
    std::optional<int> VStatus;
    QString FormName;
    std::optional<int> FormNumber;
    std::optional<int> CRC;
    std::optional<int> Strafen;
    QString Wartung;
    // The texts that were read cut (CutServiceText), by column, as read: a
    // writer leaves a column whose value is still this one as it is stored.
    QHash<QString, QString> CutTexts;

    static ServiceRecord fromRecord(const QSqlRecord &record);
};

// No text of a service is read longer than this many characters: a real one
// is a small fraction of it, and a hostile database could hold texts of any
// size, which the lists and fields would have to lay out whole.
inline constexpr int kMaxServiceText = 8192;
// Cuts a text read through ServiceColumn to kMaxServiceText characters and
// marks the cut with "\u2026"; true when it was cut.
bool CutServiceText(QString *text);
// A column for a select list that reads a text (or blob) in it only as far
// as CutServiceText needs, so that a huge value never reaches the program;
// numbers and NULL are read as they are. The result keeps the column's name.
QString ServiceColumn(const QString &column);

// The columns of dba in stored order, as a select list ("Nr, Name, ..."),
// every text read through ServiceColumn.
QString DbaColumnList();

// One row of dbc: what a service calls one of the program's categories.
struct CategoryRow {
    int KategorieID = 0;
    int EngineID = 0;
    int KategorieNRInZembrat = 0; // 1..146
    QString KategorieInEngine;
};

// One row of dbd: a form field of a service.
struct FieldRow {
    int FelderID = 0;
    int EngineID = 0;
    int FeldNrInZembrat = 0;  // website-detail field 0..48
    QString FeldNameInEngine; // "name;maximum length"
};

enum class DatabaseAccess {
    // Locks the file for this connection until it closes: no other
    // connection, in this process or another, can read or write it meanwhile.
    Exclusive,
    // Ordinary SQLite locking: fails with "database is locked" while an
    // exclusive connection holds the file.
    Shared,
};

// What is wrong with a services database file that did not open.
enum class ServiceDatabaseProblem {
    None,
    Missing,      // no such file
    Empty,        // zero bytes
    NotRegular,   // a FIFO, a device or a folder where the file belongs
    NotDatabase,  // not an SQLite file, or a damaged one
    WrongSchema,  // a table or column the program uses is missing
    NotTable,     // dba, dbc or dbd is there, but as a view or another object
    InUse,        // another program holds the file locked
    Unavailable,  // unreadable, or another failure
};

// Opens folder + kServiceDatabaseFile as the named Qt SQL connection and
// checks that the three tables are tables holding every column the program
// uses. Never creates or changes a file: the checks all come before the lock,
// which writes nothing either. On failure the connection is removed again
// and *error says why, *problem what kind of fault it is; for NotTable,
// *objectName is the table at fault.
bool OpenServiceDatabase(const QString &connectionName, const QString &folder, DatabaseAccess access,
                         QString *error = nullptr, ServiceDatabaseProblem *problem = nullptr,
                         QString *objectName = nullptr);
// The orders of the service list: the index name, how the list chooser shows
// it and the columns it sorts by. "" is the order of the file. Both programs
// take their sort orders from here only, so no outside text becomes SQL.
struct ServiceIndexOrder {
    const char *name;
    const char *label;
    const char *orderBy;
};
const QList<ServiceIndexOrder> &ServiceIndexOrders();
// The order of that name (compared without regard to case); nullptr when unknown.
const ServiceIndexOrder *FindServiceIndexOrder(const QString &name);

// Closes and removes the connection; every query on it must be gone.
void CloseServiceDatabase(const QString &connectionName);

} // namespace vt
