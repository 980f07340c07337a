#include "ui/windowplacement.h"

#include "common/inifile.h"

#include <QWidget>

namespace vt {

void ReadWindowPlacement(const IniFile &Ini, const QString &Section, QWidget *Window, QSize Minimum)
{
    constexpr int kLargest = 10000;
    const int width = Ini.readInteger(Section, QStringLiteral("Width"), 0);
    const int height = Ini.readInteger(Section, QStringLiteral("Height"), 0);
    if (width >= Minimum.width() && height >= Minimum.height() && width <= kLargest && height <= kLargest) {
        Window->resize(width, height);
        Window->move(Ini.readInteger(Section, QStringLiteral("Left"), Window->x()),
                     Ini.readInteger(Section, QStringLiteral("Top"), Window->y()));
    }
    if (Ini.readBool(Section, QStringLiteral("Maximized"), false))
        Window->setWindowState(Window->windowState() | Qt::WindowMaximized);
}

void WriteWindowPlacement(IniFile &Ini, const QString &Section, const QWidget *Window)
{
    const QRect r = Window->normalGeometry().isValid() ? Window->normalGeometry() : Window->geometry();
    // The place is read back with move(), which places the frame: the
    // frame's place is written, or the window would creep by its title bar
    // at every start.
    const QPoint frame = Window->geometry().topLeft() - Window->pos();
    Ini.writeInteger(Section, QStringLiteral("Left"), r.x() - frame.x());
    Ini.writeInteger(Section, QStringLiteral("Top"), r.y() - frame.y());
    Ini.writeInteger(Section, QStringLiteral("Width"), r.width());
    Ini.writeInteger(Section, QStringLiteral("Height"), r.height());
    Ini.writeBool(Section, QStringLiteral("Maximized"), Window->isMaximized());
}

} // namespace vt
