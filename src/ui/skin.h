#pragma once

#include "ui/grafikbutton.h"
#include "ui/grafikpanel.h"

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <array>

namespace vt::skin {

// The program's own pictures, drawn when first asked for.

// The nine pieces of a framed panel with a title bar of titleHeight pixels,
// in the order of TGrafikPanel::Picture. The body piece is left empty, so
// the panel's Color fills it.
std::array<QPixmap, TGrafikPanel::PictureCount> PanelPictures(const QColor &frame, int titleHeight = 26,
                                                              int border = 5);

// The four looks (normal, pressed, disabled, mouse-over) of a rounded button
// of the given size, with the caption drawn on it.
std::array<QPixmap, TGrafikButton::PictureCount> ButtonPictures(const QSize &size, const QString &caption,
                                                                 const QColor &base);

// The close button of the info window (no disabled look).
std::array<QPixmap, TGrafikButton::PictureCount> CloseButtonPictures(const QSize &size, const QColor &base);

// Small tool-button glyphs: "add", "remove", "modify", "up", "down",
// "select", "clear", "help", "key", "more" (the button of an edit).
QPixmap Glyph(const QString &name, int size = 16);

} // namespace vt::skin
