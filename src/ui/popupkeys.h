#pragma once

#include <QKeyEvent>

namespace vt {

// The keys that open a field's chooser as they open a drop-down list: Alt+Down
// and Alt+Up, and F4 where the window binds no command to it (the main
// window's F4 goes to its third section).
inline bool OpensPopup(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_F4)
        return mods == Qt::NoModifier;
    return (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && mods == Qt::AltModifier;
}

} // namespace vt
