/*
 * Draws a resizable frame from nine pictures. GrafikPanelLayout works out the target rectangles
 * from sizes alone, and paintEvent feeds it the current sizes at each paint, so no layout is
 * stored and a setter needs just update(). Edges are stretched along their side and the body in
 * both directions, while corners keep their own size.
 */
#include "ui/grafikpanel.h"

#include <QPainter>
#include <stdexcept>

namespace vt {

namespace {

// Edges of a rectangle as the painting rules state them: right and bottom
// lie just outside the area.
struct Edges {
    int left, top, right, bottom;
    QRect rect() const { return QRect(left, top, right - left, bottom - top); }
};

// QRect::right() is the last column inside, so the edge is built from the width: a rectangle at 0
// that is 100 wide has right() 99 but Edges.right 100.
Edges edgesOf(const QRect &r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace

std::array<QRect, TGrafikPanel::PictureCount> GrafikPanelLayout(
    const QRect &client, const std::array<QSize, TGrafikPanel::PictureCount> &sizes)
{
    using P = TGrafikPanel;
    // A picture without width or height counts as 0 both ways, and its neighbours grow into the
    // room.
    const auto has = [&](int i) { return !sizes[i].isEmpty(); };
    const auto w = [&](int i) { return has(i) ? sizes[i].width() : 0; };
    const auto h = [&](int i) { return has(i) ? sizes[i].height() : 0; };
    const Edges r = edgesOf(client);
    std::array<QRect, P::PictureCount> out{};

    // The body is inset by the edges, not by the corners. In a client of 200 x 100 with left 10,
    // right 12, top 20 and bottom 8 it lies at (10, 20), 178 wide and 72 high.
    out[P::PicBody] = Edges{r.left + w(P::PicLeft), r.top + h(P::PicTop), r.right - w(P::PicRight),
                            r.bottom - h(P::PicBottom)}
                          .rect();
    // An edge takes its thickness from its own picture and its length from the corners at its
    // ends: under a top left corner 25 high the left edge starts at y 25.
    if (has(P::PicLeft))
        out[P::PicLeft] = Edges{r.left, r.top + h(P::PicTopLeft), r.left + w(P::PicLeft),
                                r.bottom - h(P::PicBottomLeft)}
                              .rect();
    if (has(P::PicRight))
        out[P::PicRight] = Edges{r.right - w(P::PicRight), r.top + h(P::PicTopRight), r.right,
                                 r.bottom - h(P::PicBottomRight)}
                               .rect();
    if (has(P::PicTop))
        out[P::PicTop] = Edges{r.left + w(P::PicTopLeft), r.top, r.right - w(P::PicTopRight),
                               r.top + h(P::PicTop)}
                             .rect();
    if (has(P::PicBottom))
        out[P::PicBottom] = Edges{r.left + w(P::PicBottomLeft), r.bottom - h(P::PicBottom),
                                  r.right - w(P::PicBottomRight), r.bottom}
                                .rect();
    if (has(P::PicTopLeft))
        out[P::PicTopLeft] = QRect(QPoint(r.left, r.top), sizes[P::PicTopLeft]);
    if (has(P::PicTopRight))
        out[P::PicTopRight] = QRect(QPoint(r.right - w(P::PicTopRight), r.top), sizes[P::PicTopRight]);
    if (has(P::PicBottomLeft))
        out[P::PicBottomLeft] = QRect(QPoint(r.left, r.bottom - h(P::PicBottomLeft)), sizes[P::PicBottomLeft]);
    if (has(P::PicBottomRight))
        out[P::PicBottomRight] = QRect(QPoint(r.right - w(P::PicBottomRight), r.bottom - h(P::PicBottomRight)),
                                       sizes[P::PicBottomRight]);
    return out;
}

TGrafikPanel::TGrafikPanel(QWidget *parent)
    : QWidget(parent)
{
    // The paint covers the whole client area; no background is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const QPixmap &TGrafikPanel::GetPicture(int index) const
{
    if (index < 0 || index >= PictureCount)
        throw std::out_of_range("TGrafikPanel picture index");
    return m_pictures[index];
}

void TGrafikPanel::SetPicture(int index, const QPixmap &picture)
{
    if (index < 0 || index >= PictureCount)
        throw std::out_of_range("TGrafikPanel picture index");
    m_pictures[index] = picture;
    update();
}

void TGrafikPanel::SetPictures(const std::array<QPixmap, PictureCount> &pictures)
{
    m_pictures = pictures;
    update();
}

void TGrafikPanel::SetColor(const QColor &color)
{
    m_color = color;
    update();
}

void TGrafikPanel::paintEvent(QPaintEvent *)
{
    std::array<QSize, PictureCount> sizes;
    // The layout is in widget coordinates, so a picture 40 pixels wide with device pixel ratio 2
    // counts as 20.
    for (int i = 0; i < PictureCount; ++i)
        sizes[i] = m_pictures[i].isNull() ? QSize() : m_pictures[i].deviceIndependentSize().toSize();
    const auto rects = GrafikPanelLayout(rect(), sizes);

    QPainter p(this);
    if (m_pictures[PicBody].isNull())
        p.fillRect(rects[PicBody], m_color);
    // Body, then the edges, then the corners on top.
    static const int order[] = {PicBody, PicLeft, PicRight, PicTop, PicBottom,
                                PicTopLeft, PicTopRight, PicBottomLeft, PicBottomRight};
    // The order shows where a corner is larger than the edges beside it: with a left edge 10 wide
    // and a top edge 20 high, a 15 x 25 corner covers 5 x 5 of the body.
    for (int i : order)
        if (!m_pictures[i].isNull() && !rects[i].isNull())
            p.drawPixmap(rects[i], m_pictures[i]);
}

} // namespace vt
