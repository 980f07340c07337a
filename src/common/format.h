#pragma once

#include <QString>
#include <QStringList>

namespace vt {

// Fills a text of the string tables, written with printf-like directives
// ("%s", "%d", "%5.2f", "%%"), with the given values in order. The values are
// inserted as they are (already formatted); a directive without a value
// becomes empty. Inserted text is never searched for directives.
QString formatText(const QString &pattern, const QStringList &values);

inline QString toFormatArg(const QString &s) { return s; }
inline QString toFormatArg(const char *s) { return QString::fromUtf8(s); }
inline QString toFormatArg(int v) { return QString::number(v); }
inline QString toFormatArg(qint64 v) { return QString::number(v); }
inline QString toFormatArg(double v) { return QString::number(v); }

template <typename... Args>
QString Format(const QString &pattern, const Args &...args)
{
    return formatText(pattern, QStringList{toFormatArg(args)...});
}

} // namespace vt
