#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vt {

// Makes an HTML report from one of the program's templates by replacing each
// placeholder, "<#" + name + ">", with what OnTag gives for that name. The
// templates are UTF-8 resources ":/reports/<ResName>.htm". Inserted text is
// never searched again, so a value that holds a placeholder stays as it is;
// a "<#" without its ">" and everything after it are copied unchanged.
// OnTag's owner escapes every outside value for its place.
class TReporter
{
public:
    QString OutFileName;
    QString ResName;
    std::function<void(const QString &TagString, QString &ReplaceText)> OnTag;

    // Writes the filled template to OutFileName (atomically). False, with
    // ErrorString set, when the template is missing or the file cannot be
    // written; does nothing (true) unless OutFileName and ResName are set.
    bool Execute();
    // Appends the filled template as one entry; nothing unless ResName is set.
    bool ExecuteToStrings(QStringList &List);

    QString ErrorString;

    // The filling itself, for any template text.
    static QString Fill(const QString &Template,
                        const std::function<void(const QString &, QString &)> &OnTag);

private:
    bool filled(QString &Text);
};

// Escapes text for HTML element content and attribute values.
QString HtmlEscape(const QString &Text);
// The address itself when it is http, https or relative, else "#": only those
// become hrefs in reports. The report of a local site (a "file://" root) also
// links its local files and ftp addresses.
QString SafeHref(const QString &Url, bool LocalSite = false);
// Html with every anchor name, and every link to one of them, made unique
// under Prefix ("P-name"; repeated copies "P-1-name", ...); a link to an
// anchor Html lacks goes to "#P". For the sections of a combined report.
QString UniqueAnchors(const QString &Html, const QString &Prefix);

} // namespace vt
