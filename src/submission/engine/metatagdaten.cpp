/*
 * Writes a set of META tag values as HTML lines and reads them back from a page. For writing,
 * SaveToFile lets BuildTags escape the values and form the lines, then stores them as UTF-8. For
 * reading, LoadFromFile decodes the file and ParseLines cuts out the tags with ExtractMetaTags,
 * takes them apart with MetaAttribute and undoes the escapes with DecodeMetaEntities. Both
 * directions share the tables of robots values, months and special characters, so a change to one
 * of them affects writing and reading alike.
 */
#include "submission/engine/metatagdaten.h"

#include "common/dmstorage.h"
#include "common/format.h"
#include "common/globvars.h"
#include "common/messages.h"
#include "common/regularfile.h"
#include "common/safefile.h"
#include "common/stringtable.h"
#include "common/textcodec.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace vt {

namespace {

// The names the reader looks for, in the order their values are stored.
enum TagIndex { TagAuthor, TagPublisher, TagCopyright, TagKeywords, TagDescription, TagPageTopic, TagPageType,
                TagAudience, TagExpires, TagRobots, TagCount };
// The order must match TagIndex, since ParseLines uses the position found here as the index. The
// names are in capitals because the name read from the tag is raised to capitals before the
// comparison.
const std::array<const char *, TagCount> kTagNames = {"AUTHOR", "PUBLISHER", "COPYRIGHT", "KEYWORDS",
                                                     "DESCRIPTION", "PAGE-TOPIC", "PAGE-TYPE", "AUDIENCE",
                                                     "EXPIRES", "ROBOTS"};

// The position is the value kept in Robots. The entries hold no blanks because robotsValue removes
// them before comparing.
const std::array<const char *, 4> kRobots = {"INDEX,FOLLOW", "INDEX,NOFOLLOW", "NOINDEX,FOLLOW", "NOINDEX,NOFOLLOW"};
// Monday comes first, as QDate::dayOfWeek() gives 1 for Monday and ExpiresDateText subtracts one.
const std::array<const char *, 7> kWeekdays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
// English names whatever the system language; used for writing and for reading the date.
const std::array<const char *, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A page with more META tags than this is not what the reader was made for;
// it stops counting and says so.
constexpr int kMaxOccurrences = 500;

QString text(const char *id)
{
    return TdmStorage::instance().text(QString::fromLatin1(id));
}

// These three have rows in the table, but EscapeMetaValue replaces them in any case, so
// HasSpecialChars must not ask the user because of them.
bool alwaysEscaped(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>');
}

// The value must already be escaped. Both places are filled in one arg call, so a "%1" inside the
// value is not replaced again.
QString metaLine(const char *name, const QString &value)
{
    return QStringLiteral("<META NAME=\"%1\" CONTENT=\"%2\">").arg(QLatin1String(name), value).trimmed();
}

// Every line followed by one blank, as the lines of a list are joined.
QString joinedList(const QStringList &list)
{
    QString out;
    for (const QString &line : list)
        out += line + QLatin1Char(' ');
    return out;
}

// Tests the lines without the added blanks: a list of two empty lines is not set, though
// joinedList would make two blanks of it.
bool listIsSet(const QStringList &list)
{
    return !list.join(QString()).isEmpty();
}

// The text after the first ", ": day, month, year and the time.
bool readExpiresDate(const QString &value, QDate &date)
{
    // The weekday before the comma is skipped without being checked against the date.
    const qsizetype comma = value.indexOf(QLatin1String(", "));
    if (comma < 0)
        return false;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // What BuildTags writes gives five parts here: day, month, year, time and "GMT". Trimming
    // first avoids an empty part at the front.
    const QStringList parts = value.mid(comma + 2).trimmed().split(blanks);
    // The year must be followed by the time, as the writer puts it.
    if (parts.size() < 4)
        return false;
    bool dayOk = false, yearOk = false;
    const int day = parts[0].toInt(&dayOk);
    const int year = parts[2].toInt(&yearOk);
    const QString month = parts[1].toUpper();
    for (int m = 0; m < 12; ++m) {
        if (month == QString::fromLatin1(kMonths[m]).toUpper()) {
            const QDate d(year, m + 1, day);
            // A day the month does not have, such as 31 Feb, fails here too. On failure date keeps
            // its old value.
            if (!dayOk || !yearOk || !d.isValid())
                return false;
            date = d;
            return true;
        }
    }
    return false;
}

// "index, follow" becomes "INDEX,FOLLOW" and gives 0. The words must come in the order of the
// table: "follow,index" gives RobotsNone.
int robotsValue(QString value)
{
    value = value.toUpper().remove(QLatin1Char(' '));
    for (int i = 0; i < int(kRobots.size()); ++i)
        if (value == QLatin1String(kRobots[i]))
            return i;
    return TLastInfo::RobotsNone;
}

} // namespace

// The table has no row for "&". EncodeSpecialChars depends on this, since it runs over text in
// which EscapeMetaValue has already written entities such as "&amp;".
const std::vector<TSonderZeichen> &SonderZeichenTabelle()
{
    static const std::vector<TSonderZeichen> table = [] {
        // 161..255; the pilcrow (182) has no row.
        static const char *const latin1[] = {
            "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy", "ordf", "laquo", "not",
            "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute", "micro", nullptr, "middot",
            "cedil", "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",
            "Atilde", "Auml", "Aring", "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute",
            "Icirc", "Iuml", "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times", "Oslash",
            "Ugrave", "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig", "agrave", "aacute", "acirc", "atilde",
            "auml", "aring", "aelig", "ccedil", "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc",
            "iuml", "eth", "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave",
            "uacute", "ucirc", "uuml", "yacute", "thorn", "yuml"};
        // Guards the index arithmetic below: there must be exactly 95 entries, with the null one
        // keeping the place of code 182.
        static_assert(std::size(latin1) == 255 - 161 + 1);
        std::vector<TSonderZeichen> rows = {
            {QLatin1Char('"'), QStringLiteral("&quot;")},  {QLatin1Char('<'), QStringLiteral("&lt;")},
            {QLatin1Char('>'), QStringLiteral("&gt;")},    {QChar(0x20AC), QStringLiteral("&euro;")},
            {QChar(0x2018), QStringLiteral("&lsquo;")},   {QChar(0x2019), QStringLiteral("&rsquo;")},
            {QChar(0x201C), QStringLiteral("&ldquo;")},   {QChar(0x201D), QStringLiteral("&rdquo;")},
            {QChar(0x2013), QStringLiteral("&ndash;")},   {QChar(0x2014), QStringLiteral("&mdash;")},
        };
        // Code 196, for example, takes entry 35, "Auml", and gives the row for "&Auml;".
        for (int code = 161; code <= 255; ++code)
            if (const char *name = latin1[code - 161])
                rows.push_back({QChar(code), QLatin1Char('&') + QLatin1String(name) + QLatin1Char(';')});
        return rows;
    }();
    return table;
}

// Returns the text between "<META" and ">" for each tag, in page order. "<META>" gives an empty
// entry, which ParseLines answers with a warning.
QStringList ExtractMetaTags(const QString &text)
{
    QString rest = text;
    // Line breaks become blanks, so that a tag spread over several lines is read as one and its
    // words stay apart.
    rest.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QStringList tags;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = rest.indexOf(QLatin1String("<META"), from, Qt::CaseInsensitive);
        if (start < 0)
            break;
        qsizetype inner = start + 5;
        // "<META>" has no inner text; otherwise the character after "<META" belongs to the tag.
        if (inner < rest.size() && rest.at(inner) != QLatin1Char('>'))
            ++inner;
        const qsizetype end = rest.indexOf(QLatin1Char('>'), inner);
        // Without a closing ">" the tag takes the rest of the text and is the last one.
        tags.append(rest.mid(inner, end < 0 ? -1 : end - inner));
        if (end < 0)
            break;
        from = end + 1;
    }
    return tags;
}

// Walks through the name and value pairs from the left and returns the value of the first
// attribute with the given name, whatever its case. Stepping over each value as a whole keeps a
// name that occurs inside a quoted value from being taken for an attribute.
QString MetaAttribute(const QString &innerText, const QString &name)
{
    const QString s = innerText;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto skipBlanks = [&] {
        while (i < n && s.at(i).isSpace())
            ++i;
    };
    while (i < n) {
        skipBlanks();
        const qsizetype nameStart = i;
        while (i < n && !s.at(i).isSpace() && s.at(i) != QLatin1Char('='))
            ++i;
        const QString attribute = s.mid(nameStart, i - nameStart);
        skipBlanks();
        // An attribute without "=" has no value and is passed over; i already stands at the next
        // one.
        if (i >= n || s.at(i) != QLatin1Char('=')) {
            if (i == nameStart)
                ++i; // a stray character; never loop on it
            continue;
        }
        ++i;
        skipBlanks();
        QString value;
        if (i < n && (s.at(i) == QLatin1Char('"') || s.at(i) == QLatin1Char('\''))) {
            const QChar quote = s.at(i++);
            // With no closing quote the value runs to the end of the tag.
            const qsizetype close = s.indexOf(quote, i);
            value = s.mid(i, close < 0 ? -1 : close - i);
            i = close < 0 ? n : close + 1;
        } else if (attribute.compare(QLatin1String("CONTENT"), Qt::CaseInsensitive) == 0) {
            // Unquoted content may hold blanks, so it takes the whole rest of the tag, including
            // attributes that follow. From CONTENT=red shoes / the slash is dropped, and the blank
            // before it remains for the caller to trim.
            value = s.mid(i).trimmed();
            if (value.endsWith(QLatin1Char('/')))
                value.chop(1);
            i = n;
        } else {
            // Other unquoted values end at the next blank.
            const qsizetype valueStart = i;
            while (i < n && !s.at(i).isSpace())
                ++i;
            value = s.mid(valueStart, i - valueStart);
        }
        // An attribute that is present but empty comes back non-null, which sets it apart from an
        // absent one.
        if (attribute.compare(name, Qt::CaseInsensitive) == 0)
            return value.isNull() ? QString(QLatin1String("")) : value;
    }
    return {};
}

bool HasSpecialChars(const QString &text)
{
    for (const TSonderZeichen &row : SonderZeichenTabelle())
        if (!alwaysEscaped(row.Zeichen) && text.contains(row.Zeichen))
            return true;
    return false;
}

// Replaces each character that has a table row, so "ü" becomes "&uuml;". A "&" passes through
// unchanged, so EscapeMetaValue has to run first.
QString EncodeSpecialChars(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const auto &table = SonderZeichenTabelle();
        const auto row = std::find_if(table.begin(), table.end(), [c](const TSonderZeichen &r) { return r.Zeichen == c; });
        if (row != table.end())
            out += row->Entity;
        else
            out += c;
    }
    return out;
}

// A raw quote would end the CONTENT value early and a raw ">" the tag. Each character is looked at
// once, so the "&" of a new entity is not escaped again: A&B becomes A&amp;B.
QString EscapeMetaValue(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('"'))
            out += QLatin1String("&quot;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

// Replaces entities in a single pass and does not look at the result again, so "&amp;lt;" gives
// "&lt;" and not "<".
QString DecodeMetaEntities(const QString &text)
{
    static const QHash<QString, QChar> named = [] {
        QHash<QString, QChar> map;
        for (const TSonderZeichen &row : SonderZeichenTabelle())
            map.insert(row.Entity, row.Zeichen);
        // These have no row in the table, because a row would also make EncodeSpecialChars write
        // them.
        map.insert(QStringLiteral("&amp;"), QLatin1Char('&'));
        map.insert(QStringLiteral("&apos;"), QLatin1Char('\''));
        map.insert(QStringLiteral("&nbsp;"), QChar(0xA0));
        return map;
    }();
    // The semicolon is required. Seven decimal or six hexadecimal digits reach the highest code
    // point, 0x10FFFF, and always fit into uint.
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[A-Za-z][A-Za-z0-9]{1,7});"));
    QString out;
    qsizetype last = 0;
    auto it = entity.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString replacement;
        const QString body = m.captured(1);
        if (body.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const bool hex = body.size() > 1 && (body.at(1) == QLatin1Char('x') || body.at(1) == QLatin1Char('X'));
            const uint code = hex ? body.mid(2).toUInt(&ok, 16) : body.mid(1).toUInt(&ok, 10);
            // Zero, surrogates and numbers beyond Unicode are no characters, so such an entity
            // stays as written.
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                const char32_t c = code;
                // A code above 0xFFFF becomes two QChars, which is why replacement is a string.
                replacement = QString::fromUcs4(&c, 1);
            }
        } else if (const auto found = named.constFind(m.captured(0)); found != named.constEnd()) {
            replacement = *found;
        }
        // As last does not move, the skipped entity is copied along with the text before the next
        // replacement or at the end.
        if (replacement.isEmpty())
            continue; // unknown: the text stays as it is
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += replacement;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// Gives the seconds of the first REFRESH tag, or -1 if there is none or its content does not begin
// with a digit. The first such tag decides, even when it has no usable number.
int GetRefreshDelay(const QString &text)
{
    for (const QString &tag : ExtractMetaTags(text)) {
        if (MetaAttribute(tag, QStringLiteral("HTTP-EQUIV")).trimmed().compare(QLatin1String("REFRESH"),
                                                                               Qt::CaseInsensitive) != 0)
            continue;
        const QString content = DecodeMetaEntities(MetaAttribute(tag, QStringLiteral("CONTENT"))).trimmed();
        qsizetype digits = 0;
        // Only the leading digits count: "5; URL=next.html" gives 5.
        while (digits < content.size() && content.at(digits) >= QLatin1Char('0') && content.at(digits) <= QLatin1Char('9'))
            ++digits;
        bool ok = false;
        const int delay = content.left(digits).toInt(&ok);
        return ok ? delay : -1;
    }
    return -1;
}

QStringList SplitTextLines(const QString &text)
{
    // "\r\n" has to come first in the pattern, or a Windows line end would count as two breaks.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // A final line break ends the last line and does not start another: "a\nb\n" gives two lines,
    // and an empty text gives none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The date must be valid, since an invalid one has weekday and month 0 and would index before the
// arrays. BuildTags checks this first.
QString ExpiresDateText(const QDate &date)
{
    return QStringLiteral("%1, %2 %3 %4 00:00:00 GMT")
        .arg(QLatin1String(kWeekdays[date.dayOfWeek() - 1]))
        .arg(date.day())
        .arg(QLatin1String(kMonths[date.month() - 1]))
        .arg(date.year());
}

QString RobotsText(int robots)
{
    return robots >= 0 && robots < int(kRobots.size()) ? QString::fromLatin1(kRobots[robots]) : QString();
}

// Collects the tags in made and appends them to lines only at the end, so lines is unchanged when
// the result is false.
bool TLastInfo::BuildTags(QStringList &lines) const
{
    // All free texts are joined so that the user is asked at most once for the whole set.
    const QString allText = Author + Publisher + Copyright + joinedList(Keywords) + joinedList(Description)
                            + PageTopic + Audience + PageType;
    // The question appears only if there is such a character. Any answer but yes leaves the
    // characters as they are, and SaveToFile writes them as UTF-8.
    const bool named = HasSpecialChars(allText)
                       && askUser(MsgType::Confirmation, text("SDonderzeichenVorhanden"), MsgYes | MsgNo, MsgYes)
                              == MsgYes;
    auto value = [named](const QString &v) {
        // The order matters: escaping after the encoding would turn "&uuml;" into "&amp;uuml;".
        const QString escaped = EscapeMetaValue(v);
        return named ? EncodeSpecialChars(escaped) : escaped;
    };

    QStringList made;
    auto add = [&](const char *name, const QString &v) {
        if (!v.isEmpty())
            made << metaLine(name, value(v));
    };
    add("author", Author);
    add("publisher", Publisher);
    add("copyright", Copyright);
    if (listIsSet(Keywords))
        made << metaLine("keywords", value(joinedList(Keywords)));
    if (listIsSet(Description))
        made << metaLine("description", value(joinedList(Description)));
    add("page-topic", PageTopic);
    add("audience", Audience);
    switch (ExpiresKind) {
    case ExpiresNever: made << metaLine("expires", QStringLiteral("NEVER")); break;
    case ExpiresImmediately: made << metaLine("expires", QStringLiteral("0")); break;
    case ExpiresOnDate:
        // Ends without a message here, unlike the case of no tags at all below.
        if (!ExpiresDate.date().isValid())
            return false;
        made << metaLine("expires", ExpiresDateText(ExpiresDate.date()));
        break;
    default: break;
    }
    add("page-type", PageType);
    if (Robots >= 0 && Robots < int(kRobots.size()))
        made << metaLine("robots", RobotsText(Robots));

    if (made.isEmpty()) {
        showInformation(text("SKeineMetaTags"));
        return false;
    }
    lines << made;
    return true;
}

// Fields whose tag does not occur keep their former values, so the object should be fresh if it is
// to show the page alone. The result tells whether a known tag was found.
bool TLastInfo::ParseLines(const QStringList &lines)
{
    const QStringList tags = ExtractMetaTags(lines.join(QLatin1Char('\n')));
    std::array<int, TagCount> counts{};
    int occurrences = 0;
    bool found = false;
    bool tooMany = false;
    for (const QString &tag : tags) {
        // Stops at the first empty tag; values taken from tags before it stay stored.
        if (tag.trimmed().isEmpty()) {
            showWarning(text("SLeererString"));
            return false;
        }
        const QString name = MetaAttribute(tag, QStringLiteral("NAME")).trimmed().toUpper();
        const int index = int(std::find_if(kTagNames.begin(), kTagNames.end(),
                                           [&name](const char *t) { return name == QLatin1String(t); })
                              - kTagNames.begin());
        // Tags with other names, or with none such as HTTP-EQUIV ones, are not counted towards the
        // limit.
        if (index == TagCount)
            continue;
        if (++occurrences > kMaxOccurrences) {
            tooMany = true;
            break;
        }
        found = true;
        // Counting goes on for the message about repeated tags, but the value is not read again.
        if (++counts[index] > 1)
            continue; // the first of each name counts
        // Trimming also removes the blank that joinedList leaves at the end of keywords and
        // description.
        const QString value = DecodeMetaEntities(MetaAttribute(tag, QStringLiteral("CONTENT"))).trimmed();
        switch (index) {
        case TagAuthor: Author = value; break;
        case TagPublisher: Publisher = value; break;
        case TagCopyright: Copyright = value; break;
        case TagKeywords: Keywords = QStringList{value}; break; // tags hold no line breaks
        case TagDescription: Description = QStringList{value}; break;
        case TagPageTopic: PageTopic = value; break;
        case TagPageType: PageType = value; break;
        case TagAudience: Audience = value; break;
        case TagRobots: Robots = robotsValue(value); break;
        // A value in none of the three forms leaves ExpiresKind and ExpiresDate as they were.
        case TagExpires: {
            QDate date;
            if (value == QLatin1String("0")) {
                ExpiresKind = ExpiresImmediately;
            } else if (value.toUpper() == QLatin1String("NEVER")) {
                ExpiresKind = ExpiresNever;
            } else if (readExpiresDate(value, date)) {
                ExpiresDate = QDateTime(date, QTime(0, 0));
                ExpiresKind = ExpiresOnDate;
            }
            break;
        }
        }
    }
    // The values read up to the limit stay stored, and the result is still true.
    if (tooMany)
        showError(Format(text("SFehler2"), QString(InstallationSettings.EmailSupport).remove(QLatin1String("mailto:"))));

    QStringList repeated;
    for (int i = 0; i < TagCount; ++i)
        if (counts[i] > 1)
            repeated << QStringLiteral("%1 x %2").arg(QLatin1String(kTagNames[i])).arg(counts[i]);
    if (!repeated.isEmpty())
        showWarning(text("SMetaVorhanden") + QLatin1Char('\n') + repeated.join(QLatin1String(", ")) + QLatin1String("\n\n")
                    + text("SFirstMeta"));

    if (!found)
        showInformation(text("SMetaNichtVorhanden"));
    return found;
}

// False means either that the file could not be read, with the reason in error, or that ParseLines
// found nothing to use, with error empty.
bool TLastInfo::LoadFromFile(const QString &name, QString *error)
{
    QByteArray bytes;
    if (!ReadMetaTagFile(name, bytes, error))
        return false;
    if (error)
        error->clear();
    return ParseLines(SplitTextLines(decodeText(bytes)));
}

// Puts the reason into error on failure only; on success error is not touched, so LoadFromFile
// clears it itself.
bool ReadMetaTagFile(const QString &name, QByteArray &bytes, QString *error)
{
    QString why;
    const FileReadResult result = readRegularFile(name, kMaxMetaTagFileBytes, bytes, &why);
    if (result == FileReadResult::Ok)
        return true;
    // The size limit has its own text, which names the limit in megabytes.
    if (error)
        *error = result == FileReadResult::TooLarge ? MetaTagFileTooLargeText()
                                                   : fileReadReason(result, kMaxMetaTagFileBytes, why);
    return false;
}

QString MetaTagFileTooLargeText()
{
    return Format(StringTable(QStringLiteral("metatags")).text(QStringLiteral("ST_10")),
                  int(kMaxMetaTagFileBytes / (1024 * 1024)));
}

// False with an empty error means that BuildTags gave no tags; the file is not touched then.
bool TLastInfo::SaveToFile(const QString &name, QString *error) const
{
    if (error)
        error->clear();
    QStringList lines;
    if (!BuildTags(lines))
        return false;
    // The whole content is put together before the write, each line ending in CR LF, the last one
    // too.
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return WriteFileAtomically(name, bytes, error);
}

} // namespace vt
