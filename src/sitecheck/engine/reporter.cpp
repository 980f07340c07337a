#include "sitecheck/engine/reporter.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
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

QString SafeHref(const QString &Url, bool LocalSite)
{
    const QUrl url(Url.trimmed());
    if (!url.isValid())
        return QStringLiteral("#");
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty() || scheme == u"http" || scheme == u"https")
        return Url.trimmed();
    if (LocalSite && (scheme == u"file" || scheme == u"ftp"))
        return Url.trimmed();
    return QStringLiteral("#");
}

QString UniqueAnchors(const QString &Html, const QString &Prefix)
{
    static const QRegularExpression attribute(QStringLiteral("\\b(name|href)=\"(#?)([^\"]*)\""),
                                              QRegularExpression::CaseInsensitiveOption);
    QSet<QString> names;
    for (auto it = attribute.globalMatch(Html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).compare(u"name", Qt::CaseInsensitive) == 0)
            names.insert(m.captured(3));
    }
    // A name seen again starts the next copy of a repeated part (one per page
    // of the load-time section); links go to the anchors of their own copy.
    QString out;
    QSet<QString> inCopy;
    int copy = 0;
    qsizetype done = 0;
    auto renamed = [&](const QString &name) {
        return copy == 0 ? Prefix + u'-' + name : QStringLiteral("%1-%2-%3").arg(Prefix).arg(copy).arg(name);
    };
    for (auto it = attribute.globalMatch(Html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool isName = m.captured(1).compare(u"name", Qt::CaseInsensitive) == 0;
        const QString value = m.captured(3);
        QString target;
        if (isName) {
            if (inCopy.contains(value)) {
                ++copy;
                inCopy.clear();
            }
            inCopy.insert(value);
            target = renamed(value);
        } else if (!m.captured(2).isEmpty()) {
            // A link to an anchor the part lacks goes to the part's own start.
            target = u'#' + (names.contains(value) ? renamed(value) : Prefix);
        } else {
            continue;
        }
        out += QStringView(Html).mid(done, m.capturedStart(0) - done);
        out += m.captured(1) + QStringLiteral("=\"") + target + u'"';
        done = m.capturedEnd(0);
    }
    out += QStringView(Html).mid(done);
    return out;
}

} // namespace vt
