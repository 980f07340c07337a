/*
 * Paints panel frames, button faces and small glyphs with QPainter, so that their colours and
 * sizes come from the arguments. The picture sets are arrays indexed by the picture numbers of
 * TGrafikPanel and TGrafikButton. A panel is painted once as a small whole and cut up, while each
 * button look is painted separately by a shared helper. Nothing is cached: each call paints anew,
 * and a caption is part of the picture.
 */
#include "ui/skin.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vt::skin {

namespace {

// A new QPixmap has undefined contents, so it is cleared before anything is painted with soft
// edges on it.
QPixmap blank(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    return pm;
}

// Draws the whole frame once and cuts it into nine pieces.
QPixmap wholeFrame(const QSize &size, const QColor &frame, int titleHeight, int border)
{
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outer;
    // The half pixel puts the 1 pixel outline on pixel centres, which keeps its straight sides
    // sharp.
    outer.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 9, 9);
    QLinearGradient title(0, 0, 0, titleHeight);
    title.setColorAt(0, frame.lighter(135));
    title.setColorAt(1, frame);
    p.fillPath(outer, frame);
    p.save();
    // The whole shape is already filled with the plain frame colour; the clip lets the gradient
    // replace it in the title only, with the rounded corners kept.
    p.setClipRect(0, 0, size.width(), titleHeight);
    p.fillPath(outer, title);
    // Drops the clip, without which the outline below would stop at the title's lower edge.
    p.restore();
    p.setPen(QPen(frame.darker(160), 1));
    p.drawPath(outer);
    // The body is cut out; the panel fills it with its colour.
    const QRectF inner(border, titleHeight, size.width() - 2 * border, size.height() - titleHeight - border);
    // Clear mode really erases the pixels. In the normal mode, painting with a transparent colour
    // would change nothing.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(inner, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QPen(frame.darker(130), 1));
    // Half a pixel outwards puts this line on the frame pixels around the hole, so the hole itself
    // stays fully transparent.
    p.drawRect(inner.adjusted(-0.5, -0.5, 0.5, 0.5));
    return pm;
}

} // namespace

std::array<QPixmap, TGrafikPanel::PictureCount> PanelPictures(const QColor &frame, int titleHeight, int border)
{
    // Must stay larger than the radius of 9 in wholeFrame, so that the whole curve lies in the
    // corner pieces and the stretched pieces hold only straight edges.
    const int corner = 12;
    const int span = 4; // width of the stretched middle pieces
    // Just large enough for the corners and one span between them: with a title of 26 pixels it is
    // 28 x 42. The side pieces then cover rows 26 to 29, and the bottom corners start at row 30.
    const QSize size(2 * corner + span, titleHeight + corner + span);
    const QPixmap whole = wholeFrame(size, frame, titleHeight, border);
    const int w = size.width(), h = size.height();
    using P = TGrafikPanel;
    std::array<QPixmap, P::PictureCount> out;
    out[P::PicTopLeft] = whole.copy(0, 0, corner, titleHeight);
    out[P::PicTopRight] = whole.copy(w - corner, 0, corner, titleHeight);
    // With a border narrower than 12 pixels, the bottom corners also take in a transparent bit of
    // the body.
    out[P::PicBottomLeft] = whole.copy(0, h - corner, corner, corner);
    out[P::PicBottomRight] = whole.copy(w - corner, h - corner, corner, corner);
    out[P::PicLeft] = whole.copy(0, titleHeight, border, span);
    out[P::PicRight] = whole.copy(w - border, titleHeight, border, span);
    out[P::PicTop] = whole.copy(corner, 0, span, titleHeight);
    out[P::PicBottom] = whole.copy(corner, h - border, span, border);
    return out;
}

namespace {

// Paints one button face. A sunken one has its gradient turned upside down and its caption moved
// one pixel right and down, which makes it look pressed in.
QPixmap buttonLook(const QSize &size, const QString &caption, const QColor &top, const QColor &bottom,
                   const QColor &text, bool sunken)
{
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(pm.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, sunken ? bottom : top);
    g.setColorAt(1, sunken ? top : bottom);
    p.setBrush(g);
    p.setPen(QPen(bottom.darker(150), 1));
    p.drawRoundedRect(r, 5, 5);
    if (!caption.isEmpty()) {
        QFont f = p.font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(text);
        // TextShowMnemonic underlines the letter after an "&" instead of printing the "&": "&Save"
        // appears as Save with the S underlined.
        p.drawText(QRectF(pm.rect()).translated(sunken ? 1 : 0, sunken ? 1 : 0),
                   Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, caption);
    }
    return pm;
}

} // namespace

// Size and caption are painted in, so a change of either, a language switch included, needs a new
// set.
std::array<QPixmap, TGrafikButton::PictureCount> ButtonPictures(const QSize &size, const QString &caption,
                                                                 const QColor &base)
{
    using B = TGrafikButton;
    std::array<QPixmap, B::PictureCount> out;
    out[B::PicNormal] = buttonLook(size, caption, base.lighter(125), base, Qt::white, false);
    // Being sunken, this look swaps its two colours: the darker one, darker(140), ends up at the
    // top.
    out[B::PicPressed] = buttonLook(size, caption, base.darker(115), base.darker(140), Qt::white, true);
    // Fixed greys, so a disabled button looks the same whatever the base colour is.
    out[B::PicDisable] = buttonLook(size, caption, QColor(0xd0, 0xd0, 0xd0), QColor(0xa8, 0xa8, 0xa8),
                                    QColor(0xf0, 0xf0, 0xf0), false);
    out[B::PicMouseOver] = buttonLook(size, caption, base.lighter(150), base.lighter(115), QColor(0xff, 0xff, 0xc0),
                                      false);
    return out;
}

namespace {

// Paints a cross on an optional rounded plate. The insets take 16 pixels off each side, so the
// size must be above 16: at 20 x 20 the plate runs from 3 to 17 and the cross from 8 to 12.
QPixmap closeLook(const QSize &size, const QColor &fill, const QColor &cross, int offset)
{
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(pm.rect()).adjusted(3, 3, -3, -3);
    // An invalid colour, as QColor() gives, means no plate: only the cross is painted and the
    // background shows through.
    if (fill.isValid()) {
        p.setBrush(fill);
        p.setPen(QPen(fill.darker(140), 1));
        p.drawRoundedRect(r, 3, 3);
    }
    p.setPen(QPen(cross, 2, Qt::SolidLine, Qt::RoundCap));
    const QRectF x = r.adjusted(5, 5, -5, -5).translated(offset, offset);
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
    return pm;
}

} // namespace

// The disabled entry is not filled and stays a null pixmap.
std::array<QPixmap, TGrafikButton::PictureCount> CloseButtonPictures(const QSize &size, const QColor &base)
{
    using B = TGrafikButton;
    std::array<QPixmap, B::PictureCount> out;
    out[B::PicNormal] = closeLook(size, QColor(), Qt::white, 0);
    out[B::PicPressed] = closeLook(size, base.darker(130), Qt::white, 1);
    out[B::PicMouseOver] = closeLook(size, base.lighter(120), Qt::white, 0);
    return out;
}

// All measures are fractions of size, so a glyph scales as a whole. A name that matches no branch
// gives a fully transparent picture.
QPixmap Glyph(const QString &name, int size)
{
    QPixmap pm = blank(QSize(size, size));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // As a qreal it keeps the divisions below from rounding: a size of 15 has its centre at 7.5.
    const qreal s = size;
    const qreal m = s * 0.2;
    QPen pen(QColor(0x20, 0x40, 0x80), s / 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QPointF c(s / 2, s / 2);
    if (name == QLatin1String("add")) {
        p.drawLine(QPointF(m, c.y()), QPointF(s - m, c.y()));
        p.drawLine(QPointF(c.x(), m), QPointF(c.x(), s - m));
    } else if (name == QLatin1String("remove")) {
        pen.setColor(QColor(0xa0, 0x20, 0x20));
        // The painter holds its own copy of the pen, so a changed colour counts only once the pen
        // is set again.
        p.setPen(pen);
        p.drawLine(QPointF(m, c.y()), QPointF(s - m, c.y()));
    } else if (name == QLatin1String("modify")) {
        p.drawLine(QPointF(m, s - m), QPointF(s - m, m));
        p.drawLine(QPointF(m, s - m), QPointF(m + s / 6, s - m));
    } else if (name == QLatin1String("up") || name == QLatin1String("down")) {
        const bool up = name == QLatin1String("up");
        // At size 16, m is 3.2: "up" has its tip at y 3.2 and its base at 11.2, "down" has them at
        // 12.8 and 4.8.
        const qreal tip = up ? m : s - m, base = up ? s - m * 1.5 : m * 1.5;
        p.setBrush(pen.color());
        p.drawPolygon(QPolygonF({QPointF(c.x(), tip), QPointF(s - m, base), QPointF(m, base)}));
    } else if (name == QLatin1String("select")) {
        pen.setColor(QColor(0x20, 0x80, 0x20));
        p.setPen(pen);
        p.drawPolyline(QPolygonF({QPointF(m, c.y()), QPointF(s * 0.42, s - m * 1.3), QPointF(s - m, m)}));
    } else if (name == QLatin1String("clear")) {
        pen.setColor(QColor(0xa0, 0x20, 0x20));
        p.setPen(pen);
        p.drawLine(QPointF(m, m), QPointF(s - m, s - m));
        p.drawLine(QPointF(s - m, m), QPointF(m, s - m));
    } else if (name == QLatin1String("help")) {
        QFont f = p.font();
        // A size in pixels ties the character to the picture, not to the screen's resolution; 16
        // gives 13.
        f.setPixelSize(int(s * 0.85));
        f.setBold(true);
        p.setFont(f);
        p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("?"));
    } else if (name == QLatin1String("key")) {
        // A bow ring on the left, the shaft to the right with two bits down.
        pen.setColor(QColor(0x8a, 0x6a, 0x10));
        pen.setWidthF(s / 9);
        p.setPen(pen);
        // At size 16 the ring has radius 3.2 around x 5.12, so its right edge is at 8.32, exactly
        // where the shaft starts.
        const qreal r = s * 0.2;
        p.drawEllipse(QPointF(m + r * 0.6, c.y()), r, r);
        p.drawLine(QPointF(m + r * 1.6, c.y()), QPointF(s - m * 0.5, c.y()));
        p.drawLine(QPointF(s - m * 0.5, c.y()), QPointF(s - m * 0.5, c.y() + s * 0.2));
        p.drawLine(QPointF(s - m * 1.6, c.y()), QPointF(s - m * 1.6, c.y() + s * 0.16));
    } else if (name == QLatin1String("more")) {
        p.setBrush(QColor(0x30, 0x30, 0x30));
        // Without this the wide pen would outline the dots and make them larger.
        p.setPen(Qt::NoPen);
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(QPointF(c.x() + i * s * 0.28, s * 0.62), s / 12, s / 12);
    }
    return pm;
}

} // namespace vt::skin
