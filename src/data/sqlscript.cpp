/*
 * Splits an SQL script into statements with a small state machine and runs them one after another.
 * Quotes and comments each have a state of their own, so a semicolon ends a statement only in
 * plain code. Quoted text is copied unchanged, comments are dropped.
 */
#include "data/sqlscript.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace vt {

QStringList SplitSqlScript(const QString &script)
{
    enum class State { Code, Single, Double, LineComment, BlockComment };
    State state = State::Code;
    QStringList statements;
    QString current;
    // Blank pieces, as between two semicolons, yield no statement.
    auto finish = [&] {
        if (!current.trimmed().isEmpty())
            statements << current.trimmed();
        current.clear();
    };
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < script.size() ? script.at(i + 1) : QChar();
        switch (state) {
        case State::Code:
            if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
                state = State::LineComment;
                continue;
            }
            if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = State::BlockComment;
                ++i;
                continue;
            }
            if (c == QLatin1Char(';')) {
                finish();
                continue;
            }
            if (c == QLatin1Char('\''))
                state = State::Single;
            else if (c == QLatin1Char('"'))
                state = State::Double;
            break;
        case State::Single: // a doubled quote leaves and re-enters the literal
            if (c == QLatin1Char('\''))
                state = State::Code;
            break;
        case State::Double:
            if (c == QLatin1Char('"'))
                state = State::Code;
            break;
        case State::LineComment:
            if (c == QLatin1Char('\n')) {
                state = State::Code;
                current += c;
            }
            continue;
        case State::BlockComment:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                state = State::Code;
                ++i;
                current += QLatin1Char(' ');
            }
            continue;
        }
        current += c;
    }
    // The last statement may lack its semicolon.
    finish();
    return statements;
}

bool ExecuteSqlScript(const QSqlDatabase &db, const QString &script, QString *error)
{
    // Statements run before a failing one are not rolled back here; a caller that needs all or
    // nothing must open a transaction.
    for (const QString &statement : SplitSqlScript(script)) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            if (error)
                *error = query.lastError().text() + QStringLiteral(" in: ") + statement.left(200);
            return false;
        }
    }
    return true;
}

} // namespace vt
