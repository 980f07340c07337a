/*
 * Converts paragraph indents in points to mark positions in pixels and back, paints the ruler and
 * lets the marks be dragged. Mouse events and DragMark share the path press, move, release, and
 * only release computes indents and emits them. m_left holds the left edges of the marks, and
 * m_dragging the mark in hand or -1.
 */
#include "submission/ruler.h"

#include <QMouseEvent>
#include <QPainter>

namespace vt {

namespace {
constexpr int kLineLeft = 4; // the bevel line's left edge
constexpr int kOffset = TRuler::kMarkWidth / 2;
} // namespace

TRuler::TRuler(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Ruler"));
    setFixedHeight(26);
    setMouseTracking(false);
}

int TRuler::MarkLeftFor(Mark mark, const TIndents &indents, int rulerWidth)
{
    switch (mark) {
    // An indent of 36 points gives 36 * 4 / 3 + 2 = 50. The tip, half a mark further on, is at 54,
    // right on the tick for 36 points.
    case FirstIndMark: return indents.first * 4 / 3 + 2;
    case LeftIndMark: return (indents.left + indents.first) * 4 / 3 + 2;
    // With a ruler 400 wide and an indent of 30 this gives 400 - 48 - 6 = 346; RightIndentAt turns
    // 346 back into 56 * 3 / 4 - 12 = 30.
    case RightIndMark: return rulerWidth - (indents.right + 6) * 4 / 3 - 6;
    }
    return 0;
}

int TRuler::FirstIndentAt(int markLeft)
{
    return (markLeft + kOffset - 6) * 3 / 4;
}

int TRuler::LeftIndentAt(int markLeft, int firstIndent)
{
    return (markLeft + kOffset - 6) * 3 / 4 - firstIndent;
}

int TRuler::RightIndentAt(int markLeft, int rulerWidth)
{
    return (rulerWidth + kOffset - markLeft - 2) * 3 / 4 - 12;
}

void TRuler::SetIndents(const TIndents &indents)
{
    m_indents = indents;
    if (m_dragging >= 0)
        return; // the mark follows the mouse until it is released
    for (Mark mark : {FirstIndMark, LeftIndMark, RightIndMark})
        m_left[mark] = MarkLeftFor(mark, indents, RulerWidth());
    update();
}

void TRuler::DragMark(Mark mark, int x)
{
    press(mark, m_left[mark] + kOffset);
    move(x);
    release();
}

void TRuler::press(Mark mark, int x)
{
    m_dragging = mark;
    // The grab point is the middle of the mark wherever it was hit, so a press centres the mark
    // under the mouse.
    m_dragOffset = kOffset;
    move(x);
}

void TRuler::move(int x)
{
    if (m_dragging < 0)
        return;
    // Keeps the whole mark inside the ruler; qMax keeps the upper bound valid when the ruler is
    // narrower than a mark.
    m_left[m_dragging] = qBound(0, x - m_dragOffset, qMax(0, RulerWidth() - kMarkWidth));
    update();
}

void TRuler::release()
{
    if (m_dragging < 0)
        return;
    const Mark mark = Mark(m_dragging);
    // Cleared before the signal, so a SetIndents call made in response places the marks again.
    m_dragging = -1;
    TIndents indents = m_indents;
    if (mark == FirstIndMark) {
        // The other lines keep their place: the left indent follows the
        // first indent's change.
        const int leftMarkLeft = m_left[LeftIndMark];
        indents.first = FirstIndentAt(m_left[FirstIndMark]);
        // With the left mark at 50, moving the first indent from 0 to 36 changes the left indent
        // from 36 to 0.
        indents.left = LeftIndentAt(leftMarkLeft, indents.first);
    } else if (mark == LeftIndMark) {
        indents.left = LeftIndentAt(m_left[LeftIndMark], indents.first);
    } else {
        indents.right = qMax(0, RightIndentAt(m_left[RightIndMark], RulerWidth()));
    }
    indents.first = qMax(0, indents.first);
    // The left indent may be negative, but not beyond the margin: a first indent of 36 allows down
    // to -36.
    indents.left = qMax(-indents.first, indents.left);
    emit IndentsChanged(indents);
}

void TRuler::mousePressEvent(QMouseEvent *event)
{
    const int x = int(event->position().x());
    const bool upper = event->position().y() < height() / 2;
    // The first-indent mark hangs from the top, the other two stand on the bottom.
    for (Mark mark : {upper ? FirstIndMark : LeftIndMark, RightIndMark}) {
        if (x >= m_left[mark] - 1 && x <= m_left[mark] + kMarkWidth + 1) {
            press(mark, x);
            return;
        }
    }
}

void TRuler::mouseMoveEvent(QMouseEvent *event)
{
    move(int(event->position().x()));
}

void TRuler::mouseReleaseEvent(QMouseEvent *)
{
    release();
}

void TRuler::resizeEvent(QResizeEvent *)
{
    // The right mark is measured from the right edge, so a new width moves it.
    SetIndents(m_indents);
}

void TRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const int mid = height() / 2;
    // The bevel line, 2 x its left shorter than the ruler.
    p.setPen(palette().dark().color());
    p.drawLine(kLineLeft, mid, width() - kLineLeft, mid);
    p.setPen(palette().light().color());
    p.drawLine(kLineLeft, mid + 1, width() - kLineLeft, mid + 1);
    // A tick every half inch (36 points).
    p.setPen(palette().dark().color());
    for (int pt = 0; pt * 4 / 3 < width(); pt += 36)
        p.drawLine(pt * 4 / 3 + 6, mid - 3, pt * 4 / 3 + 6, mid + 3);

    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(palette().button());
    p.setPen(palette().shadow().color());
    const int w = kMarkWidth;
    auto triangle = [&](int left, bool down) {
        const int y = down ? 1 : height() - 2;
        const int tip = down ? mid - 1 : mid + 2;
        const QPointF points[] = {{qreal(left), qreal(y)}, {qreal(left + w), qreal(y)}, {left + w / 2.0, qreal(tip)}};
        p.drawPolygon(points, 3);
    };
    triangle(m_left[FirstIndMark], true);
    triangle(m_left[LeftIndMark], false);
    triangle(m_left[RightIndMark], false);
}

} // namespace vt
