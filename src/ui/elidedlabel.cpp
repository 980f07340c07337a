/*
 * Draws one line of text, elided at its end when the frame is too narrow. Painting and the tool
 * tip both go by shownText(), and the tip is worked out again after a new text or a resize.
 */
#include "ui/elidedlabel.h"

#include <QPainter>
#include <QFontMetricsF>
#include <cmath>
#include <QResizeEvent>

namespace vt {

namespace {
constexpr int kPadding = 4; // each side
}

TElidedLabel::TElidedLabel(QWidget *parent)
    : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    updateToolTip();
    update();
}

void TElidedLabel::setLeastWidth(int width)
{
    m_leastWidth = width;
    updateGeometry();
}

QString TElidedLabel::shownText() const
{
    const int room = contentsRect().width() - 2 * kPadding;
    // A contents width of 6 leaves 6 - 8 = -2, which is clamped to 0.
    return fontMetrics().elidedText(m_text, Qt::ElideRight, std::max(room, 0));
}

QSize TElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    // Whole pixels rounded up: eliding measures the text exactly, and a text
    // a fraction of a pixel wider than its room would lose its end.
    const int text = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text)));
    // Mirrors the room in shownText(): a text 50.2 wide asks for 51 + 8 = 59 plus margins, leaving
    // 51 to draw in.
    const int width = text + 2 * kPadding + m.left() + m.right();
    return {std::max(width, m_leastWidth), fontMetrics().height() + 4 + m.top() + m.bottom()};
}

QSize TElidedLabel::minimumSizeHint() const
{
    // Leaves the text's width out, so a layout may squeeze the label until it elides.
    return {m_leastWidth, sizeHint().height()};
}

void TElidedLabel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(contentsRect().adjusted(kPadding, 0, -kPadding, 0), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

void TElidedLabel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    updateToolTip();
}

void TElidedLabel::updateToolTip()
{
    // An empty string removes an earlier tip once the text fits.
    setToolTip(shownText() == m_text ? QString() : m_text);
}

} // namespace vt
