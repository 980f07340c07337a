// The RTF writer: Windows-1252 text with "\u" for every other character, each
// run in a group of its own so that no reader has to undo formatting.
#include "submission/engine/rtfcodec.h"

#include "common/textcodec.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <array>
#include <cmath>

namespace vt {

namespace {

void appendHex(QByteArray &out, unsigned char b)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\'";
    out += digits[b >> 4];
    out += digits[b & 15];
}

void appendEscaped(QByteArray &out, QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F) {
            if (u == '\\' || u == '{' || u == '}')
                out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == 0x2028 || u == '\n') {
            out += "\\line ";
        } else if (u == 0x00A0) {
            out += "\\~";
        } else if (u < 0x80 || u == 0xFFFC) {
            // control characters and embedded objects have no text
        } else if (const unsigned char b = windows1252Byte(u)) {
            appendHex(out, b);
        } else {
            // The fallback as a hex escape: some readers take a literal "?"
            // after the number as part of it and lose the next character.
            out += "\\u" + QByteArray::number(int(qint16(u))) + "\\'3f";
        }
    }
}

QString familyOf(const QTextCharFormat &f, const QString &fallback)
{
    const QStringList families = f.fontFamilies().toStringList();
    QString name = families.isEmpty() ? fallback : families.first();
    name.remove(u';'); // the font table separates its entries with ";"
    return name;
}

class Writer
{
public:
    explicit Writer(const QTextDocument &document)
        : m_document(document)
        , m_defaultFamily(document.defaultFont().family())
        , m_defaultSize(document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : 12)
    {
        m_fonts.append(m_defaultFamily);
    }

    QByteArray write();

private:
    void paragraph(const QTextBlock &block);
    // The opening of a run's group: its font, size and styles.
    QByteArray runStart(const QTextCharFormat &format);
    int fontIndex(const QString &family);
    int colorIndex(const QColor &color);

    const QTextDocument &m_document;
    QString m_defaultFamily;
    qreal m_defaultSize;
    QStringList m_fonts;
    QList<QRgb> m_colors;
    QByteArray m_body;
};

QByteArray Writer::write()
{
    m_body.reserve(m_document.characterCount() * 2);
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        paragraph(block);
        if (block.next().isValid())
            m_body += "\\par\r\n";
    }

    QByteArray out;
    out.reserve(m_body.size() + 512);
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
        appendEscaped(out, m_fonts.at(i));
        out += ";}";
    }
    out += "}\r\n{\\colortbl;";
    for (const QRgb rgb : std::as_const(m_colors))
        out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) + "\\blue"
            + QByteArray::number(qBlue(rgb)) + ';';
    out += "}\r\n\\viewkind4\r\n";
    out += m_body;
    out += "}\r\n";
    return out;
}

void Writer::paragraph(const QTextBlock &block)
{
    const QTextBlockFormat f = block.blockFormat();
    m_body += "\\pard";
    const Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignHCenter)
        m_body += "\\qc";
    else if (align & Qt::AlignJustify)
        m_body += "\\qj";
    else if ((align & Qt::AlignRight) || ((align & Qt::AlignTrailing) && !(align & Qt::AlignAbsolute)))
        m_body += "\\qr";
    else
        m_body += "\\ql";
    // A list's own indent level counts as part of the paragraph's left indent.
    qreal left = f.leftMargin();
    if (const QTextList *list = block.textList())
        left += list->format().indent() * m_document.indentWidth();
    m_body += "\\li" + QByteArray::number(PixelsToTwips(left)) + "\\ri"
        + QByteArray::number(PixelsToTwips(f.rightMargin())) + "\\fi"
        + QByteArray::number(PixelsToTwips(f.textIndent()));
    if (const QTextList *list = block.textList()) {
        const QTextListFormat::Style style = list->format().style();
        const bool numbered = style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha
            || style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman
            || style == QTextListFormat::ListUpperRoman;
        // "\pntext" shows the mark to readers without numbering; "\pn" is
        // what makes the paragraph a list item again when read back.
        m_body += "{\\pntext\\f0 ";
        if (numbered)
            m_body += QByteArray::number(list->itemNumber(block) + 1) + '.';
        else
            m_body += "\\'95";
        m_body += "\\tab}";
        m_body += numbered ? "{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent0{\\pntxta .}}"
                           : "{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'95}}";
    }
    // Every run is a group of its own, so no space ends the last word here
    // (after a "}" it would be text).
    QByteArray previous;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (!it.fragment().isValid())
            continue;
        const QByteArray start = runStart(it.fragment().charFormat());
        // Runs that differ only in what RTF does not keep become one.
        if (start == previous) {
            m_body.chop(1);
        } else {
            m_body += start;
            previous = start;
        }
        appendEscaped(m_body, it.fragment().text());
        m_body += '}';
    }
}

QByteArray Writer::runStart(const QTextCharFormat &f)
{
    const qreal size = f.fontPointSize() > 0 ? f.fontPointSize() : m_defaultSize;
    QByteArray start = "{\\f" + QByteArray::number(fontIndex(familyOf(f, m_defaultFamily))) + "\\fs"
        + QByteArray::number(qBound(2, int(std::lround(size * 2)), 3276));
    if (f.fontWeight() >= QFont::DemiBold)
        start += "\\b";
    if (f.fontItalic())
        start += "\\i";
    if (f.fontUnderline())
        start += "\\ul";
    if (f.fontStrikeOut())
        start += "\\strike";
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        start += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
    return start + ' ';
}

int Writer::fontIndex(const QString &family)
{
    const int i = m_fonts.indexOf(family);
    if (i >= 0)
        return i;
    m_fonts.append(family);
    return int(m_fonts.size()) - 1;
}

int Writer::colorIndex(const QColor &color)
{
    const QRgb rgb = color.rgb() | 0xFF000000u;
    const int i = m_colors.indexOf(rgb);
    if (i >= 0)
        return i + 1;
    m_colors.append(rgb);
    return int(m_colors.size()); // index 0 is "automatic"
}

} // namespace

QByteArray WriteRtf(const QTextDocument &document)
{
    return Writer(document).write();
}

} // namespace vt
