#pragma once

#include "ui/grafikbutton.h"

#include <QPixmap>
#include <array>

namespace vt {

// The pictures of the seven section buttons of the main window, drawn in the
// given interface language: the normal look and the mouse-over look (which
// a selected button shows as well).
std::array<QPixmap, TGrafikButton::PictureCount> SectionButtonPictures(int section, int language);

} // namespace vt
