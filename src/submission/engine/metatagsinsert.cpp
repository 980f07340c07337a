/*
 * Copies META tags from a source file into the head of a target page by splicing bytes, so the
 * target is never re-encoded as a whole. InsertMetaTags runs the checks in order, asks the user
 * when tags are already there, collects the lines and writes once at the end. Source lines in the
 * strict form are taken over as they are; any other source is parsed into TLastInfo and its tags
 * are built anew. InsertIntoHead then fits the lines to the page's encoding, line breaks and XHTML
 * form.
 */
#include "submission/engine/metatagsinsert.h"

#include "common/format.h"
#include "common/messages.h"
#include "common/regularfile.h"
#include "common/safefile.h"
#include "common/stringtable.h"
#include "common/textcodec.h"
#include "submission/engine/metatagdaten.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace vt {

namespace {

QString tx(const char *id)
{
    static const StringTable table(QStringLiteral("mtexplorer"));
    return table.text(QString::fromLatin1(id));
}

bool isBlank(const QString &line)
{
    return line.trimmed().isEmpty();
}

bool containsUpper(const QStringList &lines, QLatin1String what)
{
    for (const QString &line : lines)
        if (line.contains(what, Qt::CaseInsensitive))
            return true;
    return false;
}

// Pages and META tag files; a page keeps room to grow by the tags put in.
constexpr qint64 kMaxInsertFileBytes = 64 * 1024 * 1024;

bool readFile(const QString &path, QByteArray &bytes)
{
    QString why;
    // The size limit is passed again to fileReadReason so that the message can give the reason for
    // a refusal.
    const FileReadResult read = readRegularFile(path, kMaxInsertFileBytes, bytes, &why);
    if (read != FileReadResult::Ok) {
        showError(Format(tx("SReadError"), path, fileReadReason(read, kMaxInsertFileBytes, why)));
        return false;
    }
    return true;
}

// What BuildTags writes, and nothing more: a value can neither close its tag
// nor open another one.
const QRegularExpression &plainMetaLine()
{
    // The anchors \A and \z make the whole line count, so text before or after the tag fails the
    // match. The value may hold no quote and no angle bracket. Capture 1 is the name and capture 2
    // the value, which XhtmlMetaLine relies on.
    static const QRegularExpression plain(
        QStringLiteral("\\A\\s*<META\\s+NAME\\s*=\\s*\"([A-Za-z0-9._:-]+)\"\\s+CONTENT\\s*=\\s*\"([^\"<>]*)\"\\s*/?>\\s*\\z"),
        QRegularExpression::CaseInsensitiveOption);
    return plain;
}

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// A value for an XML attribute in double quotes.
QString xmlAttributeValue(const QString &text)
{
    QString out;
    // Goes by code points, not UTF-16 units, so a character beyond U+FFFF is tested and written as
    // one.
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case '&': out += QLatin1String("&amp;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        default:
            if (isXmlChar(c))
                out += QString::fromUcs4(&c, 1);
            else
                out += QLatin1Char(' ');
        }
    }
    return out;
}

} // namespace

bool IsPlainMetaLine(const QString &line)
{
    return plainMetaLine().match(line).hasMatch();
}

bool IsXhtmlPage(const QByteArray &page)
{
    QByteArray start = page.left(64 * 1024);
    // The byte-order mark has to go first, or the test for "<?xml" at the start would miss the
    // declaration.
    if (start.startsWith("\xEF\xBB\xBF"))
        start.remove(0, 3);
    if (start.trimmed().left(5).toLower() == "<?xml")
        return true;
    static const QRegularExpression doctype(QStringLiteral("<!DOCTYPE\\s[^>]*XHTML"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Latin-1 gives one character for each byte, so the ASCII markup is found whatever the page's
    // encoding. The [^>]* in the pattern keeps the match inside the DOCTYPE tag.
    return doctype.match(QString::fromLatin1(start)).hasMatch();
}

QString XhtmlMetaLine(const QString &plainLine)
{
    // The value is decoded before it is escaped again: "&amp;" becomes "&" and then "&amp;", where
    // escaping alone would give "&amp;amp;". Name and value go into one arg() call, so a "%1"
    // inside a value is not taken for a placeholder.
    const QRegularExpressionMatch m = plainMetaLine().match(plainLine);
    if (!m.hasMatch())
        return plainLine;
    // The named entities of HTML mean nothing to XML without the page's
    // document type: the characters themselves stand in their place.
    return QStringLiteral("<meta name=\"%1\" content=\"%2\" />")
        .arg(m.captured(1), xmlAttributeValue(DecodeMetaEntities(m.captured(2))));
}

bool IsMtgFile(const QStringList &lines)
{
    // A single line that breaks the strict form makes the result false, and InsertMetaTags then
    // parses the whole source instead of copying lines.
    for (const QString &line : lines)
        if (!isBlank(line) && !IsPlainMetaLine(line))
            return false;
    return true;
}

bool HasMetaTags(const QStringList &lines)
{
    return containsUpper(lines, QLatin1String("<META NAME"));
}

bool HasHeadSection(const QStringList &lines)
{
    return containsUpper(lines, QLatin1String("<HEAD")) && containsUpper(lines, QLatin1String("</HEAD"));
}

TPageEncoding DetectPageEncoding(const QByteArray &page)
{
    // The order matters: the mark decides first, then the bytes themselves, and the declared
    // charset only for a page that is all ASCII. A page that declares UTF-8 but holds invalid
    // sequences is therefore Windows-1252.
    if (page.startsWith("\xEF\xBB\xBF"))
        return TPageEncoding::Utf8Bom;
    // The cast is needed because char may be signed; a byte such as 0xE9 would then be negative
    // and pass as ASCII.
    const bool ascii = std::all_of(page.begin(), page.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii)
        return isValidUtf8(page) ? TPageEncoding::Utf8 : TPageEncoding::Windows1252;
    // Plain ASCII says nothing by itself; the declaration decides whether
    // other characters may be written as they are.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Without a match captured(1) is empty, which fits no name below and ends as Ascii.
    const QString declared = charset.match(QString::fromLatin1(page.left(64 * 1024))).captured(1).toLower();
    if (declared == QLatin1String("utf-8") || declared == QLatin1String("utf8"))
        return TPageEncoding::Utf8;
    if (declared == QLatin1String("windows-1252") || declared == QLatin1String("iso-8859-1")
        || declared == QLatin1String("latin1") || declared == QLatin1String("cp1252"))
        return TPageEncoding::Windows1252;
    return TPageEncoding::Ascii;
}

QString DecodePage(const QByteArray &page, TPageEncoding encoding)
{
    switch (encoding) {
    // Skips the three bytes of the mark so that they don't show up as a character in the text.
    case TPageEncoding::Utf8Bom: return QString::fromUtf8(page.mid(3));
    case TPageEncoding::Windows1252: return fromWindows1252(page);
    // Ascii shares this branch, since ASCII is a subset of UTF-8.
    default: return QString::fromUtf8(page);
    }
}

QByteArray EncodeForPage(const QString &text, TPageEncoding encoding)
{
    QByteArray out;
    // By code points, so that U+1F600 becomes the one reference "&#128512;" and not two for its
    // surrogates.
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        const QString one = QString::fromUcs4(&c, 1);
        if (encoding == TPageEncoding::Utf8 || encoding == TPageEncoding::Utf8Bom) {
            out += one.toUtf8();
            continue;
        }
        if (encoding == TPageEncoding::Windows1252) {
            const QByteArray byte = toWindows1252(one);
            // The byte counts only if it decodes back to the same character. "?" is ruled out as a
            // substitute; a real question mark is below 0x80 and was written above. The euro sign
            // passes as one byte here, but becomes "&#8364;" on an Ascii page.
            if (byte.size() == 1 && byte != "?" && fromWindows1252(byte) == one) {
                out += byte;
                continue;
            }
        }
        out += "&#" + QByteArray::number(uint(c)) + ';';
    }
    return out;
}

qsizetype HeadInsertPoint(const QByteArray &page)
{
    // Bytes, not upper-cased text: nothing before the tag may change its length.
    const qsizetype at = page.toLower().indexOf("<head>");
    // 6 is the length of "<head>": in "<html><head>" the tag is at 6 and the result is 12.
    return at < 0 ? -1 : at + 6;
}

QByteArray PageLineBreak(const QByteArray &page)
{
    const qsizetype at = page.indexOf('\n');
    const qsizetype cr = page.indexOf('\r');
    // Whichever break comes first decides, even in a page that mixes them: "a\nb\r\n" gives "\n".
    if (cr >= 0 && (at < 0 || cr < at))
        return cr + 1 < page.size() && page.at(cr + 1) == '\n' ? QByteArray("\r\n") : QByteArray("\r");
    return "\n";
}

QByteArray InsertIntoHead(const QByteArray &page, const QStringList &metaLines)
{
    const qsizetype at = HeadInsertPoint(page);
    if (at < 0 || metaLines.isEmpty())
        return {};
    const TPageEncoding encoding = DetectPageEncoding(page);
    const QByteArray lineBreak = PageLineBreak(page);
    const bool xhtml = IsXhtmlPage(page);
    // The leading break puts the first META line on a line of its own after "<head>".
    QByteArray block = lineBreak;
    for (const QString &line : metaLines)
        block += EncodeForPage(xhtml ? XhtmlMetaLine(line.trimmed()) : line.trimmed(), encoding) + lineBreak;
    QByteArray out = page;
    out.insert(at, block);
    return out;
}

bool IsSameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    // A file that doesn't exist has an empty canonical path, so two missing files must not count
    // as the same one.
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

TInsertOutcome InsertMetaTags(const QString &Source, const QString &Target)
{
    if (IsSameFile(Source, Target)) {
        showError(tx("ST_1"));
        return TInsertOutcome::Refused;
    }
    QByteArray sourceBytes, targetBytes;
    if (!readFile(Source, sourceBytes) || !readFile(Target, targetBytes))
        return TInsertOutcome::WriteFailed;

    const QStringList sourceLines = SplitTextLines(decodeText(sourceBytes));
    if (std::all_of(sourceLines.begin(), sourceLines.end(), isBlank)) {
        showInformation(Format(tx("SSourceEmpty"), Source));
        return TInsertOutcome::Refused;
    }
    // The strict form allows copying; otherwise ParseLines fills values here, and BuildTags makes
    // the lines from them further down.
    const bool mtg = IsMtgFile(sourceLines);
    TLastInfo values;
    if (!mtg && !values.ParseLines(sourceLines)) {
        showError(Format(tx("IDS_302"), Source));
        return TInsertOutcome::Refused;
    }

    const TPageEncoding encoding = DetectPageEncoding(targetBytes);
    const QStringList targetLines = SplitTextLines(DecodePage(targetBytes, encoding));
    // HasHeadSection also accepts a "<HEAD" with attributes, while the insertion needs the exact
    // "<head>". Without the second test InsertIntoHead would return an empty array, and writing
    // that would wipe the page.
    if (!HasHeadSection(targetLines) || HeadInsertPoint(targetBytes) < 0) {
        showError(Format(tx("IDS_301"), Target));
        return TInsertOutcome::Refused;
    }
    // The question comes only when the target already has tags, and any answer but Yes leaves the
    // file alone.
    if (HasMetaTags(targetLines)
        && askUser(MsgType::Confirmation, Format(tx("IDS_300"), Target, Source), MsgYes | MsgNo, MsgNo) != MsgYes)
        return TInsertOutcome::Declined;

    QStringList metaLines;
    // metaLines can't stay empty: a source of blank lines was refused above, and BuildTags returns
    // false when it made no line.
    if (mtg) {
        for (const QString &line : sourceLines)
            if (!isBlank(line))
                metaLines << line.trimmed();
    } else if (!values.BuildTags(metaLines)) {
        return TInsertOutcome::Refused;
    }

    QString why;
    // The original bytes go in here; the decoded targetLines served only for the checks.
    if (!WriteFileAtomically(Target, InsertIntoHead(targetBytes, metaLines), &why)) {
        showError(Format(tx("SWriteError"), Target, why));
        return TInsertOutcome::WriteFailed;
    }
    return TInsertOutcome::Inserted;
}

} // namespace vt
