#pragma once

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QUrl>

namespace vt::test {

// The document as plain text, read by unrtf (its HTML output keeps every
// character, its text output does not). Empty with a reason when it fails.
inline QString UnrtfText(const QString &path, QString *error = nullptr)
{
    QProcess unrtf;
    unrtf.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), path});
    if (!unrtf.waitForFinished(10000) || unrtf.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("unrtf failed: %1").arg(QString::fromLocal8Bit(unrtf.readAllStandardError()));
        return {};
    }
    QTextDocument document;
    document.setHtml(QString::fromUtf8(unrtf.readAllStandardOutput()));
    return document.toPlainText();
}

inline bool HaveSoffice()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

// Converts every file of inputs into outDir as format (for example "rtf" or
// "html") in one LibreOffice run with a private profile. False with a reason
// on failure.
inline bool SofficeConvert(const QStringList &inputs, const QString &format, const QString &outDir,
                           QString *error)
{
    QProcess soffice;
    const QString profile = QUrl::fromLocalFile(outDir + QStringLiteral("/.profile")).toString();
    QStringList args{QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                     QStringLiteral("--norestore"), QStringLiteral("--convert-to"), format,
                     QStringLiteral("--outdir"), outDir};
    args += inputs;
    soffice.start(QStringLiteral("soffice"), args);
    if (!soffice.waitForFinished(180000) || soffice.exitCode() != 0) {
        *error = QStringLiteral("soffice failed: %1 %2")
                     .arg(QString::fromLocal8Bit(soffice.readAllStandardError()),
                          QString::fromLocal8Bit(soffice.readAllStandardOutput()));
        return false;
    }
    return true;
}

} // namespace vt::test
