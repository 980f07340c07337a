#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vt {

// Pasting META tags from a META-tag file or an HTML page into the HEAD of
// another page. The target keeps every byte it had: only the block of META
// lines is added, in the page's own encoding and line breaks.

// True when every non-blank line is exactly one META tag of the strict form
// <META NAME="..." CONTENT="..."> that BuildTags writes (no other
// attribute, no markup in the values); also for no lines. Only such lines
// are ever copied into a page as they stand.
bool IsMtgFile(const QStringList &lines);
bool IsPlainMetaLine(const QString &line);
// True when some line holds "<META NAME" (any case).
bool HasMetaTags(const QStringList &lines);
// True when the lines hold "<HEAD" and "</HEAD" (any case).
bool HasHeadSection(const QStringList &lines);

// How a page's bytes are written.
enum class TPageEncoding {
    Utf8Bom,     // UTF-8 that starts with a byte-order mark
    Utf8,        // valid UTF-8 with non-ASCII text, or declared UTF-8
    Windows1252, // bytes that are not valid UTF-8
    Ascii,       // plain ASCII without a declared charset: anything else as references
};
TPageEncoding DetectPageEncoding(const QByteArray &page);
QString DecodePage(const QByteArray &page, TPageEncoding encoding);
// Text in the page's encoding; characters it cannot hold become numeric
// character references ("&#8364;").
QByteArray EncodeForPage(const QString &text, TPageEncoding encoding);

// The offset right after the first "<HEAD>" (ASCII letters in any case),
// found in the bytes as they are; -1 when there is none.
qsizetype HeadInsertPoint(const QByteArray &page);
// "\r\n" when the page's first line break is CR LF, "\r" for a lone CR,
// else "\n".
QByteArray PageLineBreak(const QByteArray &page);
// Whether the page is XHTML: it starts with an XML declaration, or its
// document type names XHTML.
bool IsXhtmlPage(const QByteArray &page);
// A plain META line in the form an XHTML page needs to stay well-formed:
// <meta name="..." content="..." />, the value's entities as XML knows them
// (named HTML entities become characters, a bare "&" becomes "&amp;") and
// characters XML cannot hold as blanks. A line that is not a plain META line
// is returned as it is.
QString XhtmlMetaLine(const QString &plainLine);

// The page with a line break and then each META line followed by a line
// break inserted right after its first "<HEAD>"; an empty array when the
// page has no "<HEAD>" or there are no lines. An XHTML page gets the lines in
// their XHTML form. Everything else stays byte for byte as it was.
QByteArray InsertIntoHead(const QByteArray &page, const QStringList &metaLines);

// The result of InsertMetaTags.
enum class TInsertOutcome {
    Inserted,      // the target was written
    Declined,      // the user said No; nothing written
    Refused,       // the files do not allow it (the user was told); nothing written
    WriteFailed,   // reading or writing failed (the user was told); the target is as it was
};

// Inserts the META tags of Source into the HEAD of Target, asking and
// telling the user through the message service. Target is written
// atomically and only at the end.
TInsertOutcome InsertMetaTags(const QString &Source, const QString &Target);

// True when both names lead to the same existing file.
bool IsSameFile(const QString &a, const QString &b);

} // namespace vt
