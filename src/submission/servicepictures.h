#pragma once

#include <QPixmap>
#include <QString>
#include <optional>

namespace vt {

// Whether a country code from the database may name a flag picture: one or
// more ASCII letters and digits, nothing else.
bool IsFlagCode(const QString &code);

// The flag picture (20 x 13) of a country code, in any case: a drawn flag
// for the countries of the filter list, a badge with the code for any other
// valid code, a null pixmap for an empty or invalid code.
QPixmap FlagPicture(const QString &code);

// The rating picture (four stars, as many filled as the rating 0..4); a
// null pixmap when there is no rating or it is out of range.
QPixmap RatingPicture(std::optional<int> rating);

} // namespace vt
