#include "sitecheck/engine/reporter.h"

#include <QFile>
#include <QSaveFile>
#include <QUrl>

namespace vt {

QString TReporter::Fill(const QString &Template, const std::function<void(const QString &, QString &)> &OnTag)
{
    QString out;
    out.reserve(Template.size());
    qsizetype pos = 0;
    while (pos < Template.size()) {
        const qsizetype start = Template.indexOf(QStringLiteral("<#"), pos);
        if (start < 0)
            break;
        const qsizetype end = Template.indexOf(u'>', start + 2);
        if (end < 0)
            break;
        out += QStringView(Template).mid(pos, start - pos);
        QString replacement;
        if (OnTag)
            OnTag(Template.mid(start + 2, end - start - 2), replacement);
        out += replacement;
        pos = end + 1;
    }
    out += QStringView(Template).mid(pos);
    return out;
}

bool TReporter::filled(QString &Text)
{
    QFile resource(QStringLiteral(":/reports/%1.htm").arg(ResName));
    if (!resource.open(QIODevice::ReadOnly)) {
        ErrorString = QStringLiteral("The report template %1 is missing.").arg(ResName);
        return false;
    }
    Text = Fill(QString::fromUtf8(resource.readAll()), OnTag);
    return true;
}

bool TReporter::Execute()
{
    ErrorString.clear();
    if (OutFileName.isEmpty() || ResName.isEmpty())
        return true;
    QString text;
    if (!filled(text))
        return false;
    QSaveFile file(OutFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        ErrorString = file.errorString();
        return false;
    }
    return true;
}

bool TReporter::ExecuteToStrings(QStringList &List)
{
    ErrorString.clear();
    if (ResName.isEmpty())
        return true;
    QString text;
    if (!filled(text))
        return false;
    List.append(text);
    return true;
}

QString HtmlEscape(const QString &Text)
{
    return Text.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;"));
}

QString SafeHref(const QString &Url)
{
    const QUrl url(Url.trimmed());
    if (!url.isValid())
        return QStringLiteral("#");
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty() || scheme == u"http" || scheme == u"https")
        return Url.trimmed();
    return QStringLiteral("#");
}

} // namespace vt
