#pragma once

#include <QSize>

namespace vt {

// What the splash window finds out about the screen before the main window
// is created.
struct ScreenCheck {
    bool tooSmall = false;   // below 800 x 600: the program cannot run
    bool fewColours = false; // 16 or 256 colours: a warning
    int colourCount = 0;     // 2 to the power of the colour depth (capped)
    bool largeFonts = false; // 120 logical dots per inch
};

ScreenCheck CheckScreen(QSize screen, int logicalDpiX, int colourDepth);
// The same for a screen as Qt reports it: with scaling, size and dpi come
// divided by the device pixel ratio; the rules are about the desktop's own
// pixels and font setting. The desktop's pixels go to *pixels when given.
ScreenCheck CheckScaledScreen(QSize size, qreal logicalDpiX, qreal devicePixelRatio, int colourDepth,
                              QSize *pixels = nullptr);

// 2^depth, or INT_MAX when that does not fit.
int GetColorCount(int colourDepth);
bool IsLargeFontsScreen(int logicalDpiX);

} // namespace vt
