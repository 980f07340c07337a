/*
 * Paints the small flags and the rating stars in code, so no image files are needed. FlagPicture()
 * checks a code and paints it on first use through drawFlag(), which takes the design from a table
 * or falls back to a grey badge bearing the code. RatingPicture() does the same for a row of four
 * stars. Each keeps its finished pictures in a static cache for the rest of the run. Since they
 * work with QPixmap, both belong on the GUI thread.
 */
#include "submission/servicepictures.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <cmath>
#include <initializer_list>

namespace vt {

namespace {

// The crosses in drawDesign() use fixed coordinates chosen for 20 by 13 pixels; a change of size
// means changing those as well.
constexpr int kFlagWidth = 20;
constexpr int kFlagHeight = 13;

// How a flag is drawn: stripes across or down, a Nordic cross, a centred
// cross, crosses with saltires, a disc, stripes with a canton, or a badge
// with the code.
enum class Design { Across, Down, Nordic, Plus, Union, Disc, Canton, Badge };

// The design decides what the colours mean. Stripes take them in order; the crosses and the disc
// take the ground first and the figure second; Union takes ground, wide lines and narrow lines;
// Canton takes its stripes first and the corner last. A row with too few colours would make
// drawDesign() index past the end of its list.
struct FlagDesign {
    const char *code;
    Design design;
    std::initializer_list<QRgb> colours;
};

// QRgb is laid out as 0xAARRGGBB, so the leading ff makes each colour opaque.
constexpr QRgb kRed = 0xffd52b1e, kWhite = 0xffffffff, kBlue = 0xff0039a6, kYellow = 0xfffcd116,
               kGreen = 0xff009246, kBlack = 0xff000000, kOrange = 0xffff883e, kSky = 0xff74acdf,
               kNavy = 0xff012169, kGold = 0xffffce00;

// Codes are in capitals because FlagPicture() looks them up that way. Repeating a colour widens
// its stripe: CO lists yellow twice among four colours, so yellow fills half the height. UK and GB
// need a row each, as the lookup knows no aliases.
const FlagDesign kDesigns[] = {
    {"AD", Design::Down, {kBlue, kYellow, kRed}},
    {"AM", Design::Across, {kRed, kBlue, kOrange}},
    {"AR", Design::Across, {kSky, kWhite, kSky}},
    {"AT", Design::Across, {kRed, kWhite, kRed}},
    {"BE", Design::Down, {kBlack, kYellow, kRed}},
    {"BG", Design::Across, {kWhite, kGreen, kRed}},
    {"CA", Design::Down, {kRed, kWhite, kWhite, kRed}},
    {"CH", Design::Plus, {kRed, kWhite}},
    {"CN", Design::Canton, {kRed, kRed, kYellow}},
    {"CO", Design::Across, {kYellow, kYellow, kBlue, kRed}},
    {"CZ", Design::Canton, {kWhite, kRed, kBlue}},
    {"DE", Design::Across, {kBlack, kRed, kGold}},
    {"DK", Design::Nordic, {kRed, kWhite}},
    {"ES", Design::Across, {kRed, kYellow, kYellow, kRed}},
    {"FI", Design::Nordic, {kWhite, kBlue}},
    {"FR", Design::Down, {kBlue, kWhite, kRed}},
    {"GR", Design::Canton, {kBlue, kWhite, kBlue, kWhite, kBlue, kWhite, kBlue, kWhite, kBlue, kBlue}},
    {"HU", Design::Across, {kRed, kWhite, kGreen}},
    {"IE", Design::Down, {kGreen, kWhite, kOrange}},
    {"IL", Design::Across, {kWhite, kBlue, kWhite, kWhite, kBlue, kWhite}},
    {"IN", Design::Across, {kOrange, kWhite, kGreen}},
    {"IR", Design::Across, {kGreen, kWhite, kRed}},
    {"IS", Design::Nordic, {kBlue, kRed}},
    {"IT", Design::Down, {kGreen, kWhite, kRed}},
    {"JP", Design::Disc, {kWhite, kRed}},
    {"LB", Design::Across, {kRed, kWhite, kWhite, kRed}},
    {"LU", Design::Across, {kRed, kWhite, kSky}},
    {"MC", Design::Across, {kRed, kWhite}},
    {"MU", Design::Across, {kRed, kBlue, kYellow, kGreen}},
    {"MX", Design::Down, {kGreen, kWhite, kRed}},
    {"NL", Design::Across, {kRed, kWhite, kBlue}},
    {"NO", Design::Nordic, {kRed, kNavy}},
    {"PE", Design::Down, {kRed, kWhite, kRed}},
    {"PL", Design::Across, {kWhite, kRed}},
    {"PT", Design::Down, {kGreen, kRed, kRed}},
    {"RO", Design::Down, {kBlue, kYellow, kRed}},
    {"RU", Design::Across, {kWhite, kBlue, kRed}},
    {"SE", Design::Nordic, {kBlue, kYellow}},
    {"SG", Design::Across, {kRed, kWhite}},
    {"SI", Design::Across, {kWhite, kBlue, kRed}},
    {"TR", Design::Disc, {kRed, kWhite}},
    {"UK", Design::Union, {kNavy, kWhite, kRed}},
    {"GB", Design::Union, {kNavy, kWhite, kRed}},
    {"US", Design::Canton, {kRed, kWhite, kRed, kWhite, kRed, kWhite, kRed, kNavy}},
    {"UY", Design::Across, {kWhite, kSky, kWhite, kSky, kWhite}},
    {"VE", Design::Across, {kYellow, kBlue, kRed}},
};

// The result points into the static table, so it stays valid and is not to be deleted; null means
// the code has no design.
const FlagDesign *designOf(const QString &code)
{
    for (const FlagDesign &d : kDesigns) {
        if (code == QLatin1String(d.code))
            return &d;
    }
    return nullptr;
}

void drawStripes(QPainter &p, const QRectF &area, const QList<QRgb> &colours, bool across)
{
    // Three stripes across a height of 13 are 4.33 pixels each. Each band starts at i * step
    // rather than at the end of the previous one, so rounding does not add up.
    const qreal step = (across ? area.height() : area.width()) / colours.size();
    for (int i = 0; i < colours.size(); ++i) {
        const QRectF band = across ? QRectF(area.left(), area.top() + i * step, area.width(), step)
                                   : QRectF(area.left() + i * step, area.top(), step, area.height());
        p.fillRect(band, QColor::fromRgba(colours[i]));
    }
}

void drawDesign(QPainter &p, const FlagDesign &d)
{
    const QList<QRgb> c(d.colours);
    const QRectF all(0, 0, kFlagWidth, kFlagHeight);
    switch (d.design) {
    case Design::Across:
    case Design::Down:
        drawStripes(p, all, c, d.design == Design::Across);
        break;
    case Design::Nordic:
        p.fillRect(all, QColor::fromRgba(c[0]));
        // The upright bar covers 6 to 9, left of the middle at 10, as on Nordic flags; the level
        // bar covers 5 to 8 and is centred in the height of 13.
        p.fillRect(QRectF(6, 0, 3, kFlagHeight), QColor::fromRgba(c[1]));
        p.fillRect(QRectF(0, 5, kFlagWidth, 3), QColor::fromRgba(c[1]));
        break;
    case Design::Plus:
        p.fillRect(all, QColor::fromRgba(c[0]));
        // Both arms are 4 thick and centred on (10, 6.5), and they stop short of the edges so that
        // the ground shows all round.
        p.fillRect(QRectF(8, 1, 4, 11), QColor::fromRgba(c[1]));
        p.fillRect(QRectF(3, 4.5, 14, 4), QColor::fromRgba(c[1]));
        break;
    case Design::Union: {
        p.fillRect(all, QColor::fromRgba(c[0]));
        p.setRenderHint(QPainter::Antialiasing);
        const auto saltire = [&](QRgb colour, qreal width) {
            p.setPen(QPen(QColor::fromRgba(colour), width));
            p.drawLine(all.topLeft(), all.bottomRight());
            p.drawLine(all.bottomLeft(), all.topRight());
        };
        // The order makes the layers: the wide diagonals, the narrow ones on top of them, then the
        // upright cross over both.
        saltire(c[1], 3);
        saltire(c[2], 1);
        // Smoothing helps the diagonals only; the straight bars should keep hard edges.
        p.setRenderHint(QPainter::Antialiasing, false);
        // The lower cross is 6 wide from 7 to 13 and the upper one 3 wide from 8.5 to 11.5, which
        // leaves 1.5 of the lower colour on each side.
        p.fillRect(QRectF(7, 0, 6, kFlagHeight), QColor::fromRgba(c[1]));
        p.fillRect(QRectF(0, 4, kFlagWidth, 5), QColor::fromRgba(c[1]));
        p.fillRect(QRectF(8.5, 0, 3, kFlagHeight), QColor::fromRgba(c[2]));
        p.fillRect(QRectF(0, 5, kFlagWidth, 3), QColor::fromRgba(c[2]));
        break;
    }
    case Design::Disc:
        p.fillRect(all, QColor::fromRgba(c[0]));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(c[1]));
        p.drawEllipse(all.center(), 3.5, 3.5);
        break;
    case Design::Canton: {
        // Stripes across, the last colour in the upper left quarter.
        drawStripes(p, all, c.mid(0, c.size() - 1), true);
        // The corner is 9 wide and 7.15 high and is painted after the stripes so that it covers
        // them.
        p.fillRect(QRectF(0, 0, kFlagWidth * 0.45, kFlagHeight * 0.55), QColor::fromRgba(c.last()));
        break;
    }
    // Codes without a design do not come this way; drawFlag() passes them to drawBadge().
    case Design::Badge:
        break;
    }
}

QPixmap drawBadge(const QString &code)
{
    QPixmap pm(kFlagWidth, kFlagHeight);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.setBrush(QColor(0xe8, 0xe8, 0xe8));
    // The half-pixel offset puts the one-pixel outline on pixel centres, so smoothing does not
    // blur its straight sides.
    p.drawRoundedRect(QRectF(0.5, 0.5, kFlagWidth - 1, kFlagHeight - 1), 2, 2);
    QFont f = p.font();
    f.setPixelSize(8);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x30, 0x30, 0x30));
    // Only three characters are drawn, so ABCD reads ABC, although the cache still keeps it apart
    // from ABC.
    p.drawText(QRectF(0, 0, kFlagWidth, kFlagHeight), Qt::AlignCenter, code.left(3));
    return pm;
}

QPixmap drawFlag(const QString &code)
{
    const FlagDesign *design = designOf(code);
    if (!design)
        return drawBadge(code);
    QPixmap pm(kFlagWidth, kFlagHeight);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    drawDesign(p, *design);
    p.setPen(QColor(0x40, 0x40, 0x40));
    // Disc leaves its own brush set in the painter; without this reset the outline below would
    // fill the whole flag with it.
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel beyond the given size, so 19 by 12 puts the outline on the
    // outermost pixels. It comes last to lie over the design.
    p.drawRect(0, 0, kFlagWidth - 1, kFlagHeight - 1);
    return pm;
}

// Ten points at steps of 36 degrees alternate between the outer and the inner radius, which gives
// five tips. The start at minus 90 degrees points the first tip upwards, since y grows downwards.
QPainterPath star(const QPointF &centre, qreal outer, qreal inner)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? outer : inner;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

} // namespace

// At least one character is required, so an empty code fails and FlagPicture() returns a null
// pixmap for it.
bool IsFlagCode(const QString &code)
{
    static const QRegularExpression lettersAndDigits(QStringLiteral("^[A-Za-z0-9]+$"));
    return lettersAndDigits.match(code).hasMatch();
}

QPixmap FlagPicture(const QString &code)
{
    if (!IsFlagCode(code))
        return {};
    static QHash<QString, QPixmap> cache;
    // Capitals let "de" and "DE" share one cached picture and match the codes in the table.
    const QString key = code.toUpper();
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, drawFlag(key));
    return *it;
}

QPixmap RatingPicture(std::optional<int> rating)
{
    // No rating and a number outside 0 to 4 give a null pixmap, whereas 0 is a rating of its own
    // and shows four unfilled stars.
    if (!rating || *rating < 0 || *rating > 4)
        return {};
    static QHash<int, QPixmap> cache;
    auto it = cache.find(*rating);
    if (it != cache.end())
        return *it;
    QPixmap pm(28, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 4; ++i) {
        // For a rating of 3 the stars 0, 1 and 2 are filled and star 3 is only outlined.
        const bool filled = i < *rating;
        p.setPen(QPen(filled ? QColor(0xb0, 0x70, 0x00) : QColor(0xc8, 0xd4, 0xe0), 0.8));
        p.setBrush(filled ? QColor(0xff, 0xd0, 0x20) : Qt::NoBrush);
        // The centres lie at 3.5, 10.5, 17.5 and 24.5. With an outer radius of 3.4 the last star
        // ends by 27.9, just within the width of 28.
        p.drawPath(star(QPointF(3.5 + i * 7, 6), 3.4, 1.5));
    }
    return *cache.insert(*rating, pm);
}

} // namespace vt
