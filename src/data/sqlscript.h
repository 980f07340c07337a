#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace vt {

// The statements of an SQL script, without comments: split at every ";"
// outside quotes and comments. Trigger bodies (BEGIN ... END) are not
// supported.
QStringList SplitSqlScript(const QString &script);

// Runs every statement of the script in order; stops at the first failure
// and returns false with *error naming the statement.
bool ExecuteSqlScript(const QSqlDatabase &db, const QString &script, QString *error = nullptr);

} // namespace vt
