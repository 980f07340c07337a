#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace vt::test {

inline bool HavePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

// The output of a poppler tool (pdftotext with "-layout ... -", or pdfinfo)
// for the PDF at path; empty when it fails.
inline QString PopplerOutput(const QString &tool, QStringList args)
{
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString PdfText(const QString &path)
{
    return PopplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

// The value of one pdfinfo line, such as "Pages" or "Page size".
inline QString PdfInfo(const QString &path, const QString &key)
{
    for (const QString &line : PopplerOutput(QStringLiteral("pdfinfo"), {path}).split(u'\n'))
        if (line.startsWith(key + u':'))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

} // namespace vt::test
