/*
 * Fills report templates and prepares text, addresses and anchors for use in HTML. Both Execute
 * methods load the template and replace its placeholders through the same helper, then either
 * write the result to a file or append it to a list. Fill inserts replacements as they are, so the
 * OnTag callback has to escape its values first. The anchor code works afterwards on finished
 * HTML: one pass collects the name and href attributes, a second rewrites them under a prefix.
 */
#include "sitecheck/engine/reporter.h"

#include "common/safefile.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace vt {

// Copies the text between placeholders and asks OnTag for each name. In "a<#x>b", start is 1 and
// end is 4, so the name is the single character at 3 and copying resumes at 5; an answer of "1"
// gives "a1b". Without OnTag, placeholders are simply removed.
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

// Text is changed only on success; on failure ErrorString names the template.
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
    // Cleared first, so a message from an earlier call does not outlive a successful one.
    ErrorString.clear();
    if (OutFileName.isEmpty() || ResName.isEmpty())
        return true;
    QString text;
    if (!filled(text))
        return false;
    return WriteFileAtomically(OutFileName, text.toUtf8(), &ErrorString);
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

// Qt's own escaping leaves the apostrophe alone, so it is added for values in single-quoted
// attributes. It has to come second, or the "&" of "&#39;" would itself be escaped.
QString HtmlEscape(const QString &Text)
{
    return Text.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;"));
}

// Returns the trimmed text as written, not a normalized form, and does not escape it for HTML.
// Empty or unparsable addresses and schemes such as "javascript" or "mailto" become "#".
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

namespace {

// A name or href attribute inside a tag, its value quoted in either way or
// not at all.
struct TAnchorAttribute {
    // Offsets count from the start of the whole HTML text, not of the tag, so the rewriting can
    // cut there directly.
    qsizetype Start, End; // of "attribute=value"
    QString Attribute;    // as written
    bool IsName;
    QString Value;
    QChar Quote; // '"' or '\'', none for an unquoted value
};

std::vector<TAnchorAttribute> AnchorAttributes(const QString &Html)
{
    // Matches opening tags only, so text such as name="x" between tags is left alone.
    static const QRegularExpression tag(QStringLiteral("<[A-Za-z][^>]*>"));
    // Group 1 is the attribute as written, 2 its bare name, and 3, 4 and 5 the value in double
    // quotes, single quotes or none. The required white space before it keeps "data-name" from
    // counting as "name".
    static const QRegularExpression attribute(
        QStringLiteral("(?<=\\s)((name|href)\\s*)=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<TAnchorAttribute> found;
    for (auto tags = tag.globalMatch(Html); tags.hasNext();) {
        const QRegularExpressionMatch t = tags.next();
        const qsizetype offset = t.capturedStart();
        for (auto it = attribute.globalMatch(t.capturedView()); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Asks which group took part, not which has text, so an empty quoted value is still
            // recognized with its quotes.
            const int quoted = m.hasCaptured(3) ? 3 : m.hasCaptured(4) ? 4 : 5;
            found.push_back({offset + m.capturedStart(), offset + m.capturedEnd(), m.captured(1),
                             m.captured(2).compare(u"name", Qt::CaseInsensitive) == 0, m.captured(quoted),
                             quoted == 3 ? QChar(u'"') : quoted == 4 ? QChar(u'\'') : QChar()});
        }
    }
    return found;
}

} // namespace

// With prefix "P", the names top, a, top become P-top, P-a, P-1-top; a link to "#a" after the
// second top becomes "#P-1-a". The copy number advances only at a repeated name, so links standing
// before it still belong to the previous copy.
QString UniqueAnchors(const QString &Html, const QString &Prefix)
{
    const std::vector<TAnchorAttribute> attributes = AnchorAttributes(Html);
    // All names are gathered before any rewriting, because a link may come before its anchor.
    QSet<QString> names;
    for (const TAnchorAttribute &a : attributes)
        if (a.IsName)
            names.insert(a.Value);
    // A name seen again starts the next copy of a repeated part (one per page
    // of the load-time section); links go to the anchors of their own copy.
    QString out;
    QSet<QString> inCopy;
    int copy = 0;
    qsizetype done = 0;
    auto renamed = [&](const QString &name) {
        return copy == 0 ? Prefix + u'-' + name : QStringLiteral("%1-%2-%3").arg(Prefix).arg(copy).arg(name);
    };
    for (const TAnchorAttribute &a : attributes) {
        QString target;
        if (a.IsName) {
            if (inCopy.contains(a.Value)) {
                ++copy;
                inCopy.clear();
            }
            inCopy.insert(a.Value);
            target = renamed(a.Value);
        } else if (a.Value.startsWith(u'#')) {
            // A link to an anchor the part lacks goes to the part's own start.
            const QString name = a.Value.mid(1);
            // A bare "#" has an empty name and normally ends up here as the prefix alone. No
            // anchor of that name is written by this function, so the caller has to provide one.
            target = u'#' + (names.contains(name) ? renamed(name) : Prefix);
        } else {
            // Leaves done where it is, so an ordinary address is copied unchanged with the next
            // stretch of text.
            continue;
        }
        // An unquoted value is written quoted: the new one is never cut short.
        const QChar quote = a.Quote.isNull() ? QChar(u'"') : a.Quote;
        out += QStringView(Html).mid(done, a.Start - done);
        out += a.Attribute + u'=' + quote + target + quote;
        done = a.End;
    }
    out += QStringView(Html).mid(done);
    return out;
}

} // namespace vt
