/*
 * Produces a web page of service names in three separate steps: collecting the names, rendering
 * them as bytes and writing those to disk. Only the first step touches the database module.
 */
#include "submission/engine/servicesexport.h"

#include "common/globvars.h"
#include "common/safefile.h"
#include "data/datenmodul.h"


namespace vt {

QStringList ServicesToExport(tdatenmodul &module, bool onlySelected)
{
    // The index is state of the module that outlives this call, so it is saved here and put back
    // after the loop. A return in between would leave the list in name order.
    const QString index = module.IndexName();
    module.SetIndexName(QLatin1String(kIdxName));
    QStringList names;
    for (const ServiceRecord &service : module.ListedServices()) {
        if (!onlySelected || service.Ausgewaehlt)
            names << service.Name;
    }
    module.SetIndexName(index);
    return names;
}

QByteArray ServicesExportHtml(const QStringList &names, const QString &title)
{
    QStringList lines{
        QStringLiteral("<!doctype html public \"-//w3c//dtd html 4.0 transitional//en\">"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"),
        QStringLiteral("<title>") + title.toHtmlEscaped() + QStringLiteral("</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("<pre>"),
    };
    // Numbers start at 1, and escaping keeps a "<" in a name from opening a tag.
    for (int i = 0; i < names.size(); ++i)
        lines << QString::number(i + 1) + QStringLiteral(") ") + names[i].toHtmlEscaped();
    lines << QStringLiteral("</pre>") << QStringLiteral("</body>") << QStringLiteral("</html>");
    // The encoding must agree with the charset declared in the head.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

bool WriteServicesExport(const QString &path, const QByteArray &page, QString *error)
{
    return WriteFileAtomically(path, page, error);
}

} // namespace vt
