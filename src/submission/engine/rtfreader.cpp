// The RTF reader: one pass over the bytes with an explicit stack of group
// states, so that neither deep nesting nor any count in the file can make it
// recurse, run past the input or allocate without bound.
#include "submission/engine/rtfcodec.h"

#include "common/chars.h"
#include "common/format.h"
#include "common/stringtable.h"
#include "common/textcodec.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <map>
#include <memory>
#include <vector>

namespace vt {

namespace {

// Turns RTF bytes into the blocks, character formats and lists of a QTextDocument. Reader::run
// sends each byte to a handler for groups, control words, control symbols or plain text, and the
// destination of the innermost group decides what becomes of it. Text passes through two buffers:
// code-page bytes wait in m_bytes, are decoded into m_run, and enter the document from there with
// one character format. Whatever writes to the document must therefore empty m_bytes before m_run,
// and m_run before the paragraph is closed. ReadRtf checks size and signature first, because
// running the reader replaces the old content.
constexpr int kMaxFonts = 4096;
// Table entries beyond these two limits are dropped, so text that refers to them falls back to the
// defaults.
constexpr int kMaxColors = 4096;
// A longer name is cut to this length but still consumed whole, so its tail does not turn up as
// text.
constexpr int kMaxWordLength = 32;
// Applied after each digit: the next step of value * 10 + 9 stays far inside 64 bits, and the
// result fits an int with either sign.
constexpr qint64 kMaxNumber = 1 << 30;
constexpr int kMaxUnicodeSkip = 16;
// List-level number formats (levelnfc) that number nothing.
constexpr int kListBullet = 23;
constexpr int kListNoNumber = 255;
constexpr int kMaxIndentTwips = 31680; // 22 inches: wider than any page

bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// What a group's content is used for. A nested group inherits it from its parent until a
// destination word changes it.
enum class Dest {
    Text,
    Skip,
    FontTable,
    ColorTable,
    Numbering, // the "\pn" group: its words describe the paragraph's bullet
};

// Unscoped, so that its values can be held in the int fields ParaState::list and m_listKind.
enum ListKind { NoList = 0, BulletList = 1, NumberList = 2 };

struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int font = -1; // -1: the document's default font
    // Half points, so 24 is 12 points; charFormat divides by two.
    int halfPoints = 24;
    int color = 0; // 0: automatic

    // Decides whether text continues the current run. Being defaulted, it takes in a newly added
    // field without further work.
    bool operator==(const CharState &) const = default;
};

struct ParaState {
    int align = 0; // 0 left, 1 right, 2 centre, 3 justified
    int left = 0; // twips
    int right = 0;
    int first = 0;
    int list = NoList;
};

// The state a brace pair scopes. It is copied from the parent when a group opens and dropped when
// it closes, which is how formatting set inside a group ends with it.
struct Group {
    Dest dest = Dest::Text;
    CharState ch;
    ParaState para;
    int uc = 1;
};

struct FontEntry {
    QString name;
    int codePage = 0; // 0: the document's code page
};

// Windows code page of an RTF character set.
int codePageOfCharset(int charset)
{
    // Charsets 0 and 1 map to 0, as does an unlisted one, so that codePage falls back to the
    // document's page; 204, for example, gives 1251.
    static const std::map<int, int> pages = {
        {0, 0},      {1, 0},      {2, 1252},   {77, 10000}, {128, 932}, {129, 949},
        {130, 1361}, {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258},
        {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874}, {238, 1250},
        {254, 437},  {255, 850},
    };
    const auto it = pages.find(charset);
    return it == pages.end() ? 0 : it->second;
}

class Reader
{
public:
    // Keeps only a pointer to the bytes, so the caller's data must outlive the reader.
    Reader(QByteArrayView data, QTextDocument &document)
        : m_data(reinterpret_cast<const unsigned char *>(data.data()))
        , m_size(data.size())
        , m_document(document)
        , m_cursor(&document)
    {
    }

    void run();
    // RtfLostContent bits of what the document could not take.
    int Lost() const { return m_lost; }

private:
    Group &top() { return m_stack.back(); }
    bool inText() const { return m_overflow == 0 && m_stack.back().dest == Dest::Text; }

    void openGroup();
    void closeGroup();
    void controlWord();
    void controlSymbol();
    void plainText();
    void word(const QByteArray &name, bool hasValue, int value);
    void noteLoss(const QByteArray &name, bool hasValue, int value);
    bool destination(const QByteArray &name);
    void paragraphWord(const QByteArray &name, bool hasValue, int value);
    bool characterWord(const QByteArray &name, bool hasValue, int value);

    void appendText(QStringView text);
    void appendByte(unsigned char byte);
    void flushBytes();
    void flushRun();
    void endParagraph();
    void applyParagraph();
    QTextCharFormat charFormat(const CharState &ch);
    int codePage() const;
    QString decode(const QByteArray &bytes, int codePage);

    const unsigned char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    QTextDocument &m_document;
    QTextCursor m_cursor;

    std::vector<Group> m_stack;
    // A count rather than a flag, so that each closing brace is matched to its opening one and
    // reading resumes at the right level.
    int m_overflow = 0; // groups opened beyond kRtfMaxDepth, skipped whole
    bool m_optional = false; // "\*" seen: an unknown destination is skipped
    int m_skip = 0; // characters still to skip after "\u"
    bool m_done = false;
    int m_lost = 0; // RtfLostContent bits

    int m_docCodePage = 1252;
    int m_defaultFont = 0;
    QHash<int, FontEntry> m_fonts;
    int m_fontNumber = 0;
    FontEntry m_font;
    std::vector<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;

    QByteArray m_bytes; // "\'hh" and raw high bytes waiting for their code page
    // The page m_bytes was collected under; the current font may already be another one when the
    // bytes are decoded.
    int m_bytesPage = 0;
    QString m_run;
    CharState m_runState;
    // Set by the "\rtf" word; without it applyParagraph leaves the document's block alone.
    bool m_paragraphOpen = false;
    // The list the previous paragraph belonged to, or null; the document owns it.
    QTextList *m_list = nullptr;
    int m_listKind = NoList;
    // One decoder per code page, kept for the whole pass. An invalid one stays here too, so an
    // unknown page is looked up once.
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

void Reader::run()
{
    m_stack.reserve(64);
    // A base entry below the document's own group: the stack is thus not empty, and size 2 means
    // the "{\rtf" level.
    m_stack.push_back(Group{});
    m_stack.back().dest = Dest::Skip; // until the "{\rtf" group opens
    m_cursor.beginEditBlock();
    while (m_pos < m_size && !m_done) {
        const unsigned char c = m_data[m_pos];
        if (c == '{') {
            ++m_pos;
            openGroup();
        } else if (c == '}') {
            ++m_pos;
            closeGroup();
        } else if (c == '\\') {
            ++m_pos;
            if (m_pos < m_size && isLetter(m_data[m_pos]))
                controlWord();
            else
                controlSymbol();
        } else {
            plainText();
        }
    }
    // The last paragraph may end without "\par", so its text and then its format are written here.
    // top() is still the document's group, because closeGroup does not pop that one.
    flushRun();
    applyParagraph();
    m_cursor.endEditBlock();
}

void Reader::openGroup()
{
    // Decoding pending bytes at the group's edge puts them into m_run, where appendByte and
    // appendText see that a run must be flushed before a new format begins.
    flushBytes();
    m_skip = 0;
    // Once one group is over the limit, all groups inside it are counted as well. With 512 entries
    // on the stack, the next "{" only raises m_overflow to 1, and its "}" brings it back to 0.
    if (m_overflow > 0 || int(m_stack.size()) >= kRtfMaxDepth) {
        ++m_overflow;
        return;
    }
    m_stack.push_back(m_stack.back());
    m_optional = false;
}

void Reader::closeGroup()
{
    flushBytes();
    m_skip = 0;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    // Must come before the pop, since appendText acts on the destination of the top group.
    if (top().dest == Dest::FontTable && !m_font.name.isEmpty())
        appendText(u";"); // an entry may end with its group instead of ";"
    // The group stays on the stack because run still reads its paragraph state; anything after
    // this brace is ignored.
    if (m_stack.size() <= 2) { // the document's own group is closed
        m_done = true;
        return;
    }
    m_stack.pop_back();
}

// Reads "\word", an optional signed number and the space that may end it.
void Reader::controlWord()
{
    const qsizetype start = m_pos;
    while (m_pos < m_size && isLetter(m_data[m_pos]))
        ++m_pos;
    const QByteArray name(reinterpret_cast<const char *>(m_data + start),
                          int(std::min<qsizetype>(m_pos - start, kMaxWordLength)));
    bool negative = false;
    // A minus sign belongs to the number only if a digit follows; otherwise it is left in the
    // input as text.
    if (m_pos < m_size && m_data[m_pos] == '-' && m_pos + 1 < m_size && isDigit(m_data[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    bool hasValue = false;
    qint64 value = 0;
    while (m_pos < m_size && isDigit(m_data[m_pos])) {
        hasValue = true;
        value = std::min<qint64>(value * 10 + (m_data[m_pos] - '0'), kMaxNumber);
        ++m_pos;
    }
    // One space is the delimiter and is swallowed; a second one is text.
    if (m_pos < m_size && m_data[m_pos] == ' ')
        ++m_pos;
    // Comes before the overflow and skip checks, because the raw bytes may contain braces that
    // would upset the group count even in ignored content. "\bin5" jumps five bytes; a missing or
    // negative count jumps none.
    if (name == "bin") { // binary data is never text: step over it, within the input
        flushBytes();
        m_pos += std::min<qsizetype>(hasValue && !negative ? value : 0, m_size - m_pos);
        return;
    }
    if (m_overflow > 0)
        return;
    // A whole control word, with its number, counts as one fallback character.
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    word(name, hasValue, int(negative ? -value : value));
}

void Reader::controlSymbol()
{
    if (m_pos >= m_size)
        return;
    const unsigned char c = m_data[m_pos++];
    if (m_overflow > 0)
        return;
    if (c == '\'') {
        // A cut "\'4" at the end or before a non-hex byte is dropped.
        if (m_pos + 2 > m_size) {
            m_pos = m_size;
            return;
        }
        const int hi = HexDigitValue(m_data[m_pos]);
        const int lo = HexDigitValue(m_data[m_pos + 1]);
        // Just the backslash and the apostrophe are used up here; the next two bytes are read
        // again as normal input, so a brace among them still opens or closes its group.
        if (hi < 0 || lo < 0)
            return;
        m_pos += 2;
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (top().dest == Dest::Text || top().dest == Dest::FontTable)
            appendByte(static_cast<unsigned char>(hi * 16 + lo));
        return;
    }
    // Only marks the next control word, and does not use up a fallback character.
    if (c == '*') {
        m_optional = true;
        return;
    }
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    switch (c) {
    case '\\': case '{': case '}': {
        const char16_t ch = c;
        appendText(QStringView(&ch, 1));
        break;
    }
    case '~': appendText(u"\u00A0"); break;
    case '_': appendText(u"\u2011"); break;
    case '\r': case '\n':
        // A backslash before a line break means "\par". The check is needed because endParagraph
        // writes to the document without looking at the destination.
        if (inText())
            endParagraph();
        break;
    default: break; // "\-", "\|", "\:" and unknown symbols carry no text
    }
}

void Reader::plainText()
{
    const unsigned char c = m_data[m_pos];
    // Line breaks in the file merely wrap the source and are not text, so they do not count as
    // skipped fallback characters either.
    if (c == '\r' || c == '\n' || (c < 0x20 && c != '\t')) {
        ++m_pos;
        return;
    }
    // Advances one byte at a time, so that run still sees the braces and backslashes inside
    // ignored content.
    if (m_overflow > 0 || top().dest == Dest::Skip || top().dest == Dest::Numbering) {
        ++m_pos;
        return;
    }
    if (m_skip > 0) {
        --m_skip;
        ++m_pos;
        return;
    }
    if (c >= 0x80) {
        ++m_pos;
        appendByte(c);
        return;
    }
    // A run of plain ASCII goes in as one piece.
    const qsizetype start = m_pos;
    // The first byte has already passed these same tests, so the loop consumes at least one byte
    // and run makes progress.
    while (m_pos < m_size) {
        const unsigned char d = m_data[m_pos];
        if (d == '{' || d == '}' || d == '\\' || d >= 0x80 || (d < 0x20 && d != '\t'))
            break;
        ++m_pos;
    }
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(m_data + start), m_pos - start);
    appendText(text);
}

// Returns true when the word named a destination and is thereby dealt with. The change applies to
// the current group and to groups opened inside it, so each "{\f0 ...}" within the font table is
// read as a table entry.
bool Reader::destination(const QByteArray &name)
{
    // Destinations whose text would otherwise land in the document, since an unknown word without
    // "\*" is merely ignored. "fldinst" is listed but "fldrslt" is not, which keeps a field's
    // result; "pntext" and "listtext" hold a written-out marker that would double the one the list
    // draws.
    static const QSet<QByteArray> skipped = {
        "info", "stylesheet", "pict", "object", "header", "headerl", "headerr", "headerf", "footer",
        "footerl", "footerr", "footerf", "footnote", "fldinst", "pntext", "pntxtb", "pntxta", "listtext",
        "listtable", "listoverridetable", "filetbl", "revtbl", "rsidtbl", "xmlnstbl", "themedata",
        "colorschememapping", "latentstyles", "datastore", "generator", "annotation", "atnid",
        "atnauthor", "bkmkstart", "bkmkend", "shp", "shpinst", "shppict", "nonshppict", "userprops",
        "docvar", "template", "pgdsctbl", "mmathPr", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc",
        "fldtype", "falt", "panose", "leveltext", "levelnumbers", "private", "result",
    };
    if (name == "fonttbl") {
        top().dest = Dest::FontTable;
        m_font = FontEntry{};
        return true;
    }
    if (name == "colortbl") {
        top().dest = Dest::ColorTable;
        m_red = m_green = m_blue = 0;
        return true;
    }
    if (name == "pn") {
        top().dest = Dest::Numbering;
        // The setting goes to the enclosing group, because this group's own paragraph state is
        // discarded at its closing brace.
        if (m_stack.size() >= 2)
            m_stack[m_stack.size() - 2].para.list = BulletList;
        return true;
    }
    if (skipped.contains(name)) {
        top().dest = Dest::Skip;
        return true;
    }
    return false;
}

// Called for each word before its destination is considered, so that words inside skipped groups
// count too: "levelnfc" stands in the skipped list table. "\levelnfc0" sets the numbering bit,
// while 23 and 255 do not.
void Reader::noteLoss(const QByteArray &name, bool hasValue, int value)
{
    if (name == "pict" || name == "shp" || name == "object" || name == "shppict")
        m_lost |= RtfLostPictures;
    else if (name == "trowd" || name == "intbl" || name == "cell" || name == "nestcell")
        m_lost |= RtfLostTables;
    else if (name == "levelnfc" && hasValue && value != kListBullet && value != kListNoNumber)
        m_lost |= RtfLostNumbering;
}

void Reader::word(const QByteArray &name, bool hasValue, int value)
{
    // The mark holds for one word, so it is taken and cleared before any of the returns below.
    const bool optional = m_optional;
    m_optional = false;
    noteLoss(name, hasValue, value);
    // Known destinations are tried before the "\*" rule; otherwise "{\*\pn ...}" would be skipped
    // and its bullet lost.
    if (destination(name))
        return;
    if (optional) { // an unknown destination that readers may ignore
        top().dest = Dest::Skip;
        return;
    }
    Group &g = top();
    // Accepted at the outermost level alone; this is what lifts the Skip destination inherited
    // from the base entry.
    if (name == "rtf" && m_stack.size() == 2) {
        g.dest = Dest::Text; // the document's own group
        m_paragraphOpen = true;
        return;
    }
    switch (g.dest) {
    case Dest::Skip:
        return;
    case Dest::FontTable:
        if (name == "f")
            m_fontNumber = value;
        else if (name == "fcharset")
            m_font.codePage = codePageOfCharset(value);
        else if (name == "cpg" && value > 0)
            m_font.codePage = value;
        return;
    case Dest::ColorTable:
        if (name == "red")
            m_red = qBound(0, value, 255);
        else if (name == "green")
            m_green = qBound(0, value, 255);
        else if (name == "blue")
            m_blue = qBound(0, value, 255);
        return;
    case Dest::Numbering:
        // "pn" has already made the paragraph a bullet; these words turn it into a numbered one,
        // again in the enclosing group.
        if (m_stack.size() >= 2 && (name == "pndec" || name == "pnlvlbody" || name == "pnucrm"
                                    || name == "pnlcrm" || name == "pnucltr" || name == "pnlcltr"))
            m_stack[m_stack.size() - 2].para.list = NumberList;
        return;
    case Dest::Text:
        break;
    }

    if (name == "ansi") m_docCodePage = 1252;
    else if (name == "mac") m_docCodePage = 10000;
    else if (name == "pc") m_docCodePage = 437;
    else if (name == "pca") m_docCodePage = 850;
    else if (name == "ansicpg") m_docCodePage = value > 0 ? value : 1252;
    else if (name == "deff") m_defaultFont = value;
    else if (name == "uc") g.uc = qBound(0, value, kMaxUnicodeSkip);
    else if (name == "u") {
        const int unit = qBound(-32768, value, 65535);
        const char16_t ch = char16_t(unit < 0 ? unit + 65536 : unit);
        appendText(QStringView(&ch, 1));
        m_skip = g.uc;
    } else if (!characterWord(name, hasValue, value))
        paragraphWord(name, hasValue, value);
}

// Changes the state and leaves text already gathered alone; the run is split when the next text
// arrives with a different state. Returns false for a word it does not know, which then goes to
// paragraphWord.
bool Reader::characterWord(const QByteArray &name, bool hasValue, int value)
{
    CharState &ch = top().ch;
    // "\b" and "\b1" switch on, "\b0" switches off.
    const bool on = !hasValue || value != 0;
    if (name == "plain") ch = CharState{};
    else if (name == "b") ch.bold = on;
    else if (name == "i") ch.italic = on;
    else if (name == "ul" || name == "uld" || name == "uldb" || name == "ulw" || name == "uldash"
             || name == "ulth" || name == "ulwave")
        ch.underline = on;
    else if (name == "ulnone") ch.underline = false;
    else if (name == "strike") ch.strike = on;
    else if (name == "f") ch.font = value;
    else if (name == "fs") ch.halfPoints = qBound(2, hasValue ? value : 24, 3276);
    else if (name == "cf") ch.color = value;
    else
        return false;
    return true;
}

// Words it does not know are ignored. A table row "A\cell B\cell\row" becomes one paragraph with a
// tab after each cell, and a positive "\ls" gives a bullet whatever its list looks like, since the
// list table is not read.
void Reader::paragraphWord(const QByteArray &name, bool hasValue, int value)
{
    ParaState &p = top().para;
    const int twips = qBound(-kMaxIndentTwips, value, kMaxIndentTwips);
    if (name == "par" || name == "page" || name == "sect" || name == "row") endParagraph();
    else if (name == "pard") p = ParaState{};
    else if (name == "line") appendText(u"\u2028");
    else if (name == "tab" || name == "cell" || name == "nestcell") appendText(u"\t");
    else if (name == "ql") p.align = 0;
    else if (name == "qr") p.align = 1;
    else if (name == "qc") p.align = 2;
    else if (name == "qj") p.align = 3;
    else if (name == "li") p.left = twips;
    else if (name == "ri") p.right = twips;
    else if (name == "fi") p.first = twips;
    else if (name == "ls") p.list = hasValue && value > 0 ? BulletList : NoList;
    else if (name == "emdash") appendText(u"\u2014");
    else if (name == "endash") appendText(u"\u2013");
    else if (name == "bullet") appendText(u"\u2022");
    else if (name == "lquote") appendText(u"\u2018");
    else if (name == "rquote") appendText(u"\u2019");
    else if (name == "ldblquote") appendText(u"\u201C");
    else if (name == "rdblquote") appendText(u"\u201D");
    else if (name == "emspace") appendText(u"\u2003");
    else if (name == "enspace") appendText(u"\u2002");
}

// The font's own page wins, then the document's. It is asked for each byte as it arrives, because
// the font may change before the bytes are decoded.
int Reader::codePage() const
{
    const CharState &ch = m_stack.back().ch;
    const auto it = m_fonts.constFind(ch.font < 0 ? m_defaultFont : ch.font);
    if (it != m_fonts.constEnd() && it->codePage != 0)
        return it->codePage;
    return m_docCodePage;
}

QString Reader::decode(const QByteArray &bytes, int page)
{
    if (page == 1252)
        return fromWindows1252(bytes);
    if (page == 65001)
        return QString::fromUtf8(bytes);
    auto &decoder = m_decoders[page];
    if (!decoder) {
        // Builds the codec name: 437 gives "CP437", 1251 gives "windows-1251".
        const QByteArray name = page == 10000 ? QByteArray("macintosh")
            : page < 1000                     ? "CP" + QByteArray::number(page)
                                              : "windows-" + QByteArray::number(page);
        decoder = std::make_unique<QStringDecoder>(name.constData());
    }
    if (!decoder->isValid())
        return fromWindows1252(bytes); // a code page we do not know: the usual one
    return (*decoder)(bytes);
}

void Reader::appendByte(unsigned char byte)
{
    // Added straight to the name, so an escaped semicolon becomes part of it and does not end the
    // entry.
    if (top().dest == Dest::FontTable) {
        m_font.name += fromWindows1252(QByteArray(1, char(byte)));
        return;
    }
    if (top().dest != Dest::Text)
        return;
    const int page = codePage();
    if (!m_run.isEmpty() && !(m_runState == top().ch))
        flushRun();
    // Bytes of one page are kept together, so that both bytes of a double-byte character reach the
    // decoder in one call.
    if (!m_bytes.isEmpty() && page != m_bytesPage)
        flushBytes();
    m_runState = top().ch;
    m_bytesPage = page;
    m_bytes += char(byte);
}

void Reader::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    m_run += decode(m_bytes, m_bytesPage);
    m_bytes.clear();
}

// Entry point for decoded characters; the destination decides whether they name a font, end a
// colour or become document text.
void Reader::appendText(QStringView text)
{
    if (m_overflow > 0)
        return;
    Group &g = top();
    if (g.dest == Dest::FontTable) {
        for (const QChar c : text) {
            if (c == u';') {
                // A full table still accepts a new definition for a number it already holds.
                if (m_fonts.size() < kMaxFonts || m_fonts.contains(m_fontNumber))
                    m_fonts.insert(m_fontNumber, FontEntry{m_font.name.trimmed(), m_font.codePage});
                m_font = FontEntry{};
            } else {
                m_font.name += c;
            }
        }
        return;
    }
    if (g.dest == Dest::ColorTable) {
        for (const QChar c : text) {
            // Each semicolon ends an entry, even an empty one. "\colortbl;\red255\green0\blue0;"
            // stores black at index 0 and red at index 1, so "\cf1" finds red.
            if (c == u';' && m_colors.size() < kMaxColors) {
                m_colors.push_back(QColor(m_red, m_green, m_blue));
                m_red = m_green = m_blue = 0;
            }
        }
        return;
    }
    if (g.dest != Dest::Text)
        return;
    // Waiting bytes come before this text and belong to the old run, so they are decoded before
    // the states are compared.
    flushBytes();
    if (!(m_runState == g.ch)) {
        flushRun();
        m_runState = g.ch;
    }
    m_run += text;
}

QTextCharFormat Reader::charFormat(const CharState &ch)
{
    QTextCharFormat f;
    f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(ch.italic);
    f.setFontUnderline(ch.underline);
    f.setFontStrikeOut(ch.strike);
    f.setFontPointSize(ch.halfPoints / 2.0);
    // Fonts and colours are looked up when a run is written; an unknown font number leaves the
    // family unset.
    const auto font = m_fonts.constFind(ch.font < 0 ? m_defaultFont : ch.font);
    if (font != m_fonts.constEnd() && !font->name.isEmpty())
        f.setFontFamilies(QStringList{font->name});
    // Index 0 is "automatic"; an index past the table is ignored.
    if (ch.color > 0 && ch.color < int(m_colors.size()))
        f.setForeground(m_colors[size_t(ch.color)]);
    return f;
}

void Reader::flushRun()
{
    flushBytes();
    if (m_run.isEmpty())
        return;
    m_cursor.insertText(m_run, charFormat(m_runState));
    m_run.clear();
}

// Gives the block the paragraph properties that hold at its end, as RTF does.
void Reader::applyParagraph()
{
    if (!m_paragraphOpen)
        return;
    const ParaState &p = top().para;
    QTextBlockFormat f;
    // Indexed by ParaState::align, which paragraphWord sets to 0 to 3. AlignAbsolute keeps left
    // and right from being swapped in right-to-left paragraphs.
    static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify};
    f.setAlignment(aligns[p.align] | Qt::AlignAbsolute);
    f.setLeftMargin(TwipsToPixels(p.left));
    f.setRightMargin(TwipsToPixels(p.right));
    f.setTextIndent(TwipsToPixels(p.first));
    // Has to come before the list handling: list membership is part of the block format, so
    // setting the format afterwards would take the block out of its list.
    m_cursor.setBlockFormat(f);
    // A paragraph without a list ends the current one, so a later numbered paragraph starts again
    // at 1; neighbours of the same kind share a list and count on.
    if (p.list == NoList) {
        m_list = nullptr;
    } else if (m_list && m_listKind == p.list) {
        m_list->add(m_cursor.block());
    } else {
        QTextListFormat lf;
        lf.setStyle(p.list == NumberList ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
        lf.setIndent(0); // the paragraph's own indents place it
        m_list = m_cursor.createList(lf);
        m_listKind = p.list;
    }
}

void Reader::endParagraph()
{
    flushRun();
    applyParagraph();
    // Empty formats are passed because a plain insertBlock would carry the old block's format,
    // list included, into the new paragraph.
    m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
}

} // namespace

RtfReadResult ReadRtf(const QByteArray &data, QTextDocument &document)
{
    // The reasons are the report editor's: it shows them inside its message.
    const StringTable texts(QStringLiteral("statusbericht"));
    if (data.size() > kRtfMaxInput)
        return {false, Format(texts.text(QStringLiteral("TooLarge")), qint64(kRtfMaxInput / (1024 * 1024)))};
    qsizetype start = 0;
    while (start < data.size() && QChar::isSpace(uchar(data[start])))
        ++start;
    // A view into data, not a copy; it stays valid because the reader is finished before this
    // function returns.
    const QByteArrayView rtf = QByteArrayView(data).sliced(start);
    if (!rtf.startsWith("{\\rtf"))
        return {false, texts.text(QStringLiteral("NoRtfDocument"))};

    const bool undo = document.isUndoRedoEnabled();
    // Switching undo off also clears the history, so the user cannot step back into the replaced
    // document, and loading is not recorded.
    document.setUndoRedoEnabled(false);
    document.clear();
    Reader reader(rtf, document);
    reader.run();
    document.setUndoRedoEnabled(undo);
    // Filling the document marks it as modified; a freshly read one should not look edited.
    document.setModified(false);
    return {true, {}, reader.Lost()};
}

} // namespace vt
