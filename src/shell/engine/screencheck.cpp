/*
 * Judges a screen by its size, colour depth and font setting. CheckScaledScreen turns scaled
 * figures into desktop pixels and passes them to CheckScreen, which applies the limits.
 */
#include "shell/engine/screencheck.h"

#include <climits>

namespace vt {

int GetColorCount(int colourDepth)
{
    if (colourDepth <= 0)
        return 1;
    // 1 << 31 does not fit a signed int, so 30 is the last depth that is shifted.
    if (colourDepth >= 31)
        return INT_MAX;
    return 1 << colourDepth;
}

bool IsLargeFontsScreen(int logicalDpiX)
{
    return logicalDpiX == 120;
}

ScreenCheck CheckScreen(QSize screen, int logicalDpiX, int colourDepth)
{
    ScreenCheck check;
    check.tooSmall = screen.width() < 800 || screen.height() < 600;
    check.colourCount = GetColorCount(colourDepth);
    check.fewColours = check.colourCount == 16 || check.colourCount == 256;
    check.largeFonts = IsLargeFontsScreen(logicalDpiX);
    return check;
}

ScreenCheck CheckScaledScreen(QSize size, qreal logicalDpiX, qreal devicePixelRatio, int colourDepth, QSize *pixels)
{
    // At ratio 1.5, 1280 x 720 becomes 1920 x 1080, and 80 dpi becomes 120, which counts as large
    // fonts.
    const QSize desktop = (QSizeF(size) * devicePixelRatio).toSize();
    if (pixels)
        *pixels = desktop;
    return CheckScreen(desktop, qRound(logicalDpiX * devicePixelRatio), colourDepth);
}

} // namespace vt
