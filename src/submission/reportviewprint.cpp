/*
 * Lays out grouped table rows on printer pages, with a title and column headers at the top of each
 * page and a numbered footer at its bottom. PrintReportView opens the painter and leaves the rest
 * to PagePrinter, whose run walks the groups and rows. Drawing advances the shared position m_y;
 * before each title or row, room tests the space left and nextPage changes the page when it is
 * short. The page handler can end the job at each page change.
 */
#include "submission/reportviewprint.h"

#include "common/format.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace vt {

namespace {

class PagePrinter
{
public:
    PagePrinter(QPrinter &printer, QPainter &painter, const TReportPrintData &data, const QFont &font)
        : m_printer(printer)
        , m_painter(painter)
        , m_data(data)
        , m_font(font)
        , m_page(printer.pageLayout().paintRectPixels(printer.resolution()))
    {
        // Drawing below starts at 0, 0, so only the size of the paint rectangle is kept.
        m_page.moveTo(0, 0);
        m_bold = font;
        m_bold.setBold(true);
        m_title = m_bold;
        // Expects a font sized in points; pointSizeF() is -1 for one sized in pixels.
        m_title.setPointSizeF(font.pointSizeF() * 1.4);
        m_lineHeight = QFontMetrics(font, &printer).height() * 5 / 4;
        // Column widths from the screen's, shrunk to the page when wider.
        const double scale = printer.resolution() / 96.0;
        double total = 0;
        for (int w : data.widths)
            total += w * scale;
        // Columns are shrunk but never stretched. At 300 dpi the scale is 3.125, so 400 screen
        // pixels become 1250; on a page 1000 wide, fit is 0.8 and the column gets 1000.
        const double fit = total > m_page.width() ? m_page.width() / total : 1.0;
        for (int w : data.widths)
            m_widths << int(w * scale * fit);
    }

    // Returns the number of the last finished page, also when the handler stops the job early.
    // Without groups one page with title and headers still comes out. The handler's answer after
    // the last page is ignored, as nothing is left to stop.
    int run(const std::function<bool(int)> &onPage, const QString &footer)
    {
        m_footer = footer;
        startPage();
        for (const TReportPrintData::Group &group : m_data.groups) {
            if (!group.title.isEmpty()) {
                if (!room() && !nextPage(onPage))
                    return m_pageNumber;
                const QString mark = group.collapsed ? QStringLiteral("+ ") : QStringLiteral("- ");
                line(mark + group.title + QStringLiteral(" (%1)").arg(group.rows.size()), m_bold);
            }
            if (group.collapsed)
                continue;
            const int indent = group.title.isEmpty() ? 0 : m_lineHeight / 2;
            for (const QStringList &row : group.rows) {
                const int height = rowHeight(row, m_font, indent);
                if (!room(height) && !nextPage(onPage))
                    return m_pageNumber;
                cells(row, m_font, indent, height);
            }
        }
        finishPage();
        onPage(m_pageNumber);
        return m_pageNumber;
    }

private:
    bool room(int height = 0) const
    {
        // Two lines at the bottom stay free, the lower one for the footer. With a page 1000 high
        // and lines of 50, bottom() is 999, content may reach 899 and the footer starts at 949.
        return m_y + std::max(height, m_lineHeight) <= m_page.bottom() - 2 * m_lineHeight;
    }

    // The width of each printed column: the screen's, the last one taking
    // the rest of the page, as the message it holds is the longest.
    QList<int> columnWidths(int count, int indent) const
    {
        QList<int> widths;
        int x = indent;
        for (int i = 0; i < count && i < m_widths.size(); ++i) {
            // On a page 1000 wide with an indent of 20, widths of 300, 300 and 200 become 300, 300
            // and 380. A row with fewer cells gives the rest to its own last cell.
            const int w = i == count - 1 || i == m_widths.size() - 1 ? m_page.width() - x
                                                                      : qMin(m_widths.at(i), m_page.width() - x);
            widths << w;
            x += w;
        }
        return widths;
    }

    // A row is one line high unless its last cell needs more lines: that
    // text is wrapped, never cut (no taller than the printable page).
    int rowHeight(const QStringList &texts, const QFont &font, int indent) const
    {
        const QFontMetrics metrics(font, &m_printer);
        const int pad = metrics.averageCharWidth() / 2;
        const QList<int> widths = columnWidths(int(texts.size()), indent);
        if (widths.isEmpty() || widths.last() <= 2 * pad)
            return m_lineHeight;
        const QRect needed = metrics.boundingRect(QRect(0, 0, widths.last() - 2 * pad, m_page.height()),
                                                  Qt::AlignLeft | Qt::TextWordWrap, texts.at(widths.size() - 1));
        // A new page spends nearly three lines on title and headers and two on the bottom margin,
        // so a row of this height still fits after a page change.
        const int limit = m_page.height() - 5 * m_lineHeight;
        // Adds the slack a single line has: with a font height of 40 and lines of 50, text 120
        // high gives 130. The inner max keeps the upper bound from falling below the lower one,
        // which std::clamp requires.
        return std::clamp(needed.height() + m_lineHeight - metrics.height(), m_lineHeight, std::max(limit, m_lineHeight));
    }

    void startPage()
    {
        ++m_pageNumber;
        m_y = 0;
        m_painter.setFont(m_title);
        const int titleHeight = QFontMetrics(m_title, &m_printer).height();
        m_painter.drawText(QRect(0, m_y, m_page.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter, m_data.title);
        m_y += titleHeight + m_lineHeight / 2;
        cells(m_data.headers, m_bold, 0);
        m_painter.drawLine(0, m_y, m_page.width(), m_y);
        m_y += m_lineHeight / 4;
    }

    void finishPage()
    {
        m_painter.setFont(m_font);
        m_painter.drawText(QRect(0, m_page.bottom() - m_lineHeight, m_page.width(), m_lineHeight), Qt::AlignCenter,
                           Format(m_footer, m_pageNumber));
    }

    // Ends the page and starts the next one unless the handler stops.
    bool nextPage(const std::function<bool(int)> &onPage)
    {
        finishPage();
        // The handler is asked before newPage, so stopping leaves no blank page behind.
        if (onPage(m_pageNumber))
            return false;
        m_printer.newPage();
        startPage();
        return true;
    }

    void line(const QString &text, const QFont &font)
    {
        m_painter.setFont(font);
        m_painter.drawText(QRect(0, m_y, m_page.width(), m_lineHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
        m_y += m_lineHeight;
    }

    void cells(const QStringList &texts, const QFont &font, int indent, int height = 0)
    {
        height = std::max(height, m_lineHeight);
        m_painter.setFont(font);
        const QFontMetrics metrics(font, &m_printer);
        const int pad = metrics.averageCharWidth() / 2;
        const QList<int> widths = columnWidths(int(texts.size()), indent);
        int x = indent;
        for (int i = 0; i < widths.size(); ++i) {
            const int w = widths.at(i);
            // A column too narrow for its padding ends the row; m_y still moves on by the full
            // height.
            if (w <= 2 * pad)
                break;
            const QRect box(x + pad, m_y, w - 2 * pad, height);
            if (i == widths.size() - 1 && height > m_lineHeight) {
                // Wrapped: its first line level with the other cells.
                m_painter.drawText(box.adjusted(0, (m_lineHeight - metrics.height()) / 2, 0, 0),
                                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, texts.at(i));
            } else {
                const QString text = metrics.elidedText(texts.at(i), Qt::ElideRight, w - 2 * pad);
                m_painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
            }
            x += w;
        }
        m_y += height;
    }

    // These references are not owned; printer, painter and data must outlive this object.
    QPrinter &m_printer;
    QPainter &m_painter;
    const TReportPrintData &m_data;
    QFont m_font, m_bold, m_title;
    QRect m_page;
    QList<int> m_widths;
    int m_lineHeight = 0;
    // Top of the next item to draw, in printer pixels from the top of the printable area.
    int m_y = 0;
    int m_pageNumber = 0;
    QString m_footer;
};

} // namespace

int PrintReportView(QPrinter &printer, const TReportPrintData &data, const QFont &font,
                    const std::function<bool(int page)> &onPage, const QString &pageFooter)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return -1;
    const int pages = PagePrinter(printer, painter, data, font).run(onPage, pageFooter);
    painter.end();
    return pages;
}

} // namespace vt
