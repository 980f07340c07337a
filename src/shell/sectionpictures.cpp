/*
 * Paints the main window's section buttons at run time, so no image files are needed.
 * SectionButtonPictures looks up the caption in the requested language and calls drawButton once
 * per look. drawButton lays down the gradient frame, has drawIcon put the section's line icon in
 * the upper half and writes the caption below it. Nothing is kept between calls but the caption
 * table, so a change of language just takes another call.
 */
#include "shell/sectionpictures.h"

#include "common/stringtable.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vt {

namespace {

// The frame and the caption box follow this size, but the icon's top and height are fixed numbers
// in drawButton. A height of 62 gives the caption 30 pixels, from y = 30 to y = 60.
constexpr QSize kSize(112, 62);

// The shapes are placed by offsets from the edges and centre of r, chosen for the 26 x 24 box that
// drawButton passes. The offsets do not scale, so a box of another size distorts the icons.
void drawIcon(QPainter &p, int section, const QRectF &r, const QColor &ink)
{
    // The flash sets a solid brush and each icon uses its own pen; the restore at the end gives
    // the caller back its painter state.
    p.save();
    p.setPen(QPen(ink, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    switch (section) {
    case 1: // a card with lines: the website's details
        p.drawRoundedRect(r.adjusted(2, 4, -2, -4), 3, 3);
        p.drawEllipse(QPointF(r.left() + 8, c.y() - 1), 3, 3);
        p.drawLine(QPointF(c.x() - 2, c.y() - 4), QPointF(r.right() - 5, c.y() - 4));
        p.drawLine(QPointF(c.x() - 2, c.y() + 2), QPointF(r.right() - 5, c.y() + 2));
        break;
    case 2: { // angle brackets: META tags
        QPainterPath path;
        path.moveTo(c.x() - 4, r.top() + 3);
        path.lineTo(r.left() + 2, c.y());
        path.lineTo(c.x() - 4, r.bottom() - 3);
        // A second moveTo starts a new subpath, so no line joins the two brackets.
        path.moveTo(c.x() + 4, r.top() + 3);
        path.lineTo(r.right() - 2, c.y());
        path.lineTo(c.x() + 4, r.bottom() - 3);
        p.drawPath(path);
        break;
    }
    case 3: { // a flash: automatic submission
        QPainterPath path;
        path.moveTo(c.x() + 3, r.top() + 1);
        path.lineTo(c.x() - 6, c.y() + 1);
        path.lineTo(c.x() + 1, c.y() + 1);
        path.lineTo(c.x() - 3, r.bottom() - 1);
        path.lineTo(c.x() + 6, c.y() - 2);
        path.lineTo(c.x() - 1, c.y() - 2);
        // Filling closes the shape by itself, but the stroked outline would lack its last edge
        // without this.
        path.closeSubpath();
        p.setBrush(ink);
        p.drawPath(path);
        break;
    }
    case 4: // a pencil: manual submission
        p.drawLine(QPointF(r.left() + 4, r.bottom() - 4), QPointF(r.right() - 4, r.top() + 4));
        p.drawLine(QPointF(r.left() + 4, r.bottom() - 4), QPointF(r.left() + 3, r.bottom() - 1));
        p.drawLine(QPointF(r.right() - 8, r.top() + 2), QPointF(r.right() - 2, r.top() + 8));
        break;
    case 5: // a list with ticks: the status report
        for (int i = 0; i < 3; ++i) {
            const qreal y = r.top() + 5 + i * 7;
            p.drawLine(QPointF(r.left() + 3, y), QPointF(r.left() + 5, y + 2));
            p.drawLine(QPointF(r.left() + 5, y + 2), QPointF(r.left() + 9, y - 2));
            p.drawLine(QPointF(r.left() + 12, y), QPointF(r.right() - 3, y));
        }
        break;
    case 6: // a magnifier: the site checker
        p.drawEllipse(QPointF(c.x() - 3, c.y() - 3), 7, 7);
        p.drawLine(QPointF(c.x() + 2, c.y() + 2), QPointF(r.right() - 3, r.bottom() - 2));
        break;
    default: // bars: the Ranking Analyzer
        for (int i = 0; i < 4; ++i) {
            // The heights grow 5, 9, 13, 17, and subtracting h from the bottom keeps the feet of
            // the bars on one line.
            const qreal h = 5 + i * 4;
            p.drawRect(QRectF(r.left() + 3 + i * 6, r.bottom() - 2 - h, 3, h));
        }
        break;
    }
    p.restore();
}

QPixmap drawButton(int section, const QString &caption, bool hot)
{
    QPixmap pm(kSize);
    // A new pixmap has undefined contents; clearing it keeps the corners outside the rounded frame
    // transparent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is 1.2 wide and straddles the edge, so the inset of 1.5 keeps the whole line inside
    // the pixmap.
    const QRectF frame = QRectF(QPointF(0, 0), kSize).adjusted(1.5, 1.5, -1.5, -1.5);
    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    fill.setColorAt(0, hot ? QColor(255, 236, 150) : QColor(38, 139, 214));
    fill.setColorAt(1, hot ? QColor(244, 190, 40) : QColor(6, 84, 150));
    p.setBrush(fill);
    p.setPen(QPen(hot ? QColor(160, 110, 0) : QColor(2, 60, 110), 1.2));
    p.drawRoundedRect(frame, 7, 7);
    const QColor ink = hot ? QColor(40, 40, 40) : QColor(255, 255, 255);
    // 112 / 2 - 13 = 43, so the icon is centred from x = 43 to 69; it ends at y = 29, just above
    // the caption.
    drawIcon(p, section, QRectF(kSize.width() / 2.0 - 13, 5, 26, 24), ink);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(ink);
    // The caption is the Go to menu's entry; its letter belongs to the menu.
    p.drawText(QRectF(4, 30, kSize.width() - 8, kSize.height() - 32),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextHideMnemonic, caption);
    return pm;
}

} // namespace

std::array<QPixmap, TGrafikButton::PictureCount> SectionButtonPictures(int section, int language)
{
    static const char *ids[7] = {"aGeheZuKenndaten", "aGehezuMetaTags", "aGehezuAuto", "aGehezuManuell",
                                 "aGehezuStatus", "aGehezuSitechecker", "aGeheZuRanker"};
    static const StringTable table(QStringLiteral("hauptformular"));
    // The clamp keeps the index inside the array: section 9 becomes 7 and reads entry 6, which
    // fits the bars drawIcon draws by default.
    const QString caption = table.text(QLatin1String(ids[qBound(1, section, 7) - 1]), language);
    std::array<QPixmap, TGrafikButton::PictureCount> pictures;
    pictures[TGrafikButton::PicNormal] = drawButton(section, caption, false);
    pictures[TGrafikButton::PicMouseOver] = drawButton(section, caption, true);
    return pictures;
}

} // namespace vt
