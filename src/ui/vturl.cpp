/*
 * Draws a link label whose text, tool tip and colour follow its state. A new caption or URL goes
 * through ShowText; that and a resize measure the text against the width to decide on the tool
 * tip, and painting measures again to decide whether to shorten it. Hovering swaps the palette's
 * text colour and keeps the normal one in m_savedColor until the pointer leaves, so a click while
 * hovering changes the kept colour instead.
 */
#include "ui/vturl.h"

#include "common/urlopener.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace vt {

TVTURL::TVTURL(QWidget *parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
}

void TVTURL::SetCaption(const QString &caption)
{
    m_caption = caption;
    ShowText();
}

void TVTURL::SetURL(const QString &url)
{
    m_url = url;
    ShowText();
}

void TVTURL::ShowText()
{
    setText(m_caption.isEmpty() ? m_url : m_caption);
    UpdateCutTip();
}

QSize TVTURL::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    // A long address would otherwise force its full width on a layout: with an average character
    // of 7 pixels the hint is at most 112.
    size.setWidth(std::min(size.width(), fontMetrics().averageCharWidth() * 16));
    return size;
}

bool TVTURL::TextFits() const
{
    return fontMetrics().horizontalAdvance(text()) <= contentsRect().width();
}

// A tool tip already there when the text is first cut is kept. Once m_cutTip is set the tip
// follows the text, and it is cleared when the text fits again.
void TVTURL::UpdateCutTip()
{
    if (TextFits()) {
        if (m_cutTip)
            setToolTip(QString());
        m_cutTip = false;
    } else if (m_cutTip || toolTip().isEmpty()) {
        setToolTip(text());
        m_cutTip = true;
    }
}

void TVTURL::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    UpdateCutTip();
}

void TVTURL::paintEvent(QPaintEvent *event)
{
    if (TextFits()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

void TVTURL::SetHighlightColor(const QColor &color)
{
    m_highlightColor = color.isValid() ? color : TextColor();
    m_savedColor = QColor();
}

void TVTURL::SetVisitedColor(const QColor &color)
{
    m_visitedColor = color.isValid() ? color : TextColor();
    m_savedColor = QColor();
}

QColor TVTURL::TextColor() const
{
    return palette().color(QPalette::WindowText);
}

void TVTURL::SetTextColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void TVTURL::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    // A second enter without a leave between must not save the highlight colour as the normal one.
    if (!m_savedColor.isValid())
        m_savedColor = TextColor();
    SetTextColor(m_highlightColor);
}

void TVTURL::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    if (m_savedColor.isValid()) {
        SetTextColor(m_savedColor);
        m_savedColor = QColor();
    }
}

void TVTURL::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Releasing the button outside the label cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (!m_url.trimmed().isEmpty())
        UrlOpener::instance().openUrl(m_url);
    emit clicked();
    if (m_useVisitedColor) {
        // After hovering the label returns to the visited colour.
        if (m_savedColor.isValid())
            m_savedColor = m_visitedColor;
        else
            SetTextColor(m_visitedColor);
    }
}

} // namespace vt
