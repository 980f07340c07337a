#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace vt {

// One row of the special-character table: a character and its named HTML entity.
struct TSonderZeichen {
    QChar Zeichen;
    QString Entity;
};

// The characters of the Windows-1252 code page that have a named HTML 4.01
// entity: the quote, the angle brackets, 161..255 without the pilcrow, and
// seven characters of the 0x80..0x9F range. The ampersand is not in it.
const std::vector<TSonderZeichen> &SonderZeichenTabelle();

// The inner texts of every "<META" tag of text (from after "<META" up to the
// next ">"), line breaks turned into blanks, one entry per tag.
QStringList ExtractMetaTags(const QString &text);
// The value of an attribute in the inner text of a tag (name compared
// without regard to case); a null string when the tag lacks it. A quoted
// value ends at its closing quote (or with the tag when the quote is never
// closed); an unquoted CONTENT runs to the end of the tag, as old pages
// write it, and any other unquoted value to the next blank.
QString MetaAttribute(const QString &innerText, const QString &name);
// True when a character of the table other than the quote and the angle
// brackets occurs in text (those three are always escaped).
bool HasSpecialChars(const QString &text);
// Every character of the table replaced by its named entity.
QString EncodeSpecialChars(const QString &text);
// "&", the quote and the angle brackets as entities, so that a value can
// never end its attribute or its tag.
QString EscapeMetaValue(const QString &text);
// Named entities of the table, "&amp;", "&apos;" and numeric references
// turned back into characters; unknown entities stay as they are.
QString DecodeMetaEntities(const QString &text);

// The delay of the first HTML refresh ("http-equiv" refresh) in text: the
// digits at the start of its content; -1 when there is none.
int GetRefreshDelay(const QString &text);

// The lines of a text file's content: split at CR LF, LF or CR; a final
// line break does not start another line.
QStringList SplitTextLines(const QString &text);

// The date text of an expires tag: "Tue, 1 Jan 2002 00:00:00 GMT" (fixed
// English names whatever the interface language).
QString ExpiresDateText(const QDate &date);

// The values of the ten META tags, their building and reading.
class TLastInfo
{
public:
    enum ExpiresKinds { ExpiresNone = -1, ExpiresNever = 0, ExpiresImmediately = 1, ExpiresOnDate = 2 };
    enum RobotsValues { RobotsNone = -1, IndexFollow = 0, IndexNoFollow = 1, NoIndexFollow = 2, NoIndexNoFollow = 3 };

    QString Author;
    QString Publisher;
    QString Copyright;
    QStringList Keywords;
    QStringList Description;
    QString PageTopic;
    QString Audience;
    int ExpiresKind = ExpiresNone;
    QDateTime ExpiresDate = QDateTime::currentDateTime();
    QString PageType;
    int Robots = RobotsNone;

    // Appends one META line per value that is set, in the order of a META-tag
    // file. Asks whether special characters are to become named entities when
    // there are any. False (with a message) when no line was made.
    bool BuildTags(QStringList &lines) const;
    // Reads the META tags of any HTML text into the values (the first of
    // each name counts). False when none was found or a tag was empty; the
    // user is told why.
    bool ParseLines(const QStringList &lines);

    // A META-tag file. False with *error set when the file cannot be read or
    // written; otherwise the result of ParseLines or BuildTags (a failed
    // build writes nothing).
    // A file larger than kMaxMetaTagFileBytes is refused unread.
    bool LoadFromFile(const QString &name, QString *error = nullptr);
    bool SaveToFile(const QString &name, QString *error = nullptr) const;

    bool operator==(const TLastInfo &) const = default;
};

// The largest META-tag file or page read for its tags: far above what the
// program writes, small enough that a wrong file cannot exhaust the memory.
inline constexpr qint64 kMaxMetaTagFileBytes = 8 * 1024 * 1024;
// Why a file of that size is not read, in the interface language.
QString MetaTagFileTooLargeText();
// Reads a META tag file whole, up to kMaxMetaTagFileBytes; on a refusal
// error gets the reason, for a message that names the file.
bool ReadMetaTagFile(const QString &name, QByteArray &bytes, QString *error);

// The names that the robots value stands for, 0..3.
QString RobotsText(int robots);

} // namespace vt
