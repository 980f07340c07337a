#pragma once

#include <QSize>
#include <QString>

class QObject;
class QWidget;

namespace vt {

class IniFile;

// A window's place as the program's stores keep it: "Left", "Top", "Width",
// "Height" and "Maximized" in the given section. A stored size below minimum
// or beyond any screen is ignored, so a damaged store cannot hide the window;
// a stored place partly or wholly off the screen is moved onto it.
void ReadWindowPlacement(const IniFile &Ini, const QString &Section, QWidget *Window, QSize Minimum);
void WriteWindowPlacement(IniFile &Ini, const QString &Section, const QWidget *Window);

// Makes a top-level window fit the available area of its screen (the screen
// under its centre, else the one it is on): larger than the area, it is made
// as small as its minimum size allows; placed by the program partly off the
// area, it is moved in, title bar first. A window the desktop places itself
// keeps the desktop's place. Maximised and full-screen windows stay as they
// are.
void FitWindowIntoScreen(QWidget *Window);

// From now on every window of the application is fitted into its screen as
// it is shown (FitWindowIntoScreen); menus, tool tips and the info window,
// which place themselves, are left alone. Both programs install it at start.
// Returns the object that does it, owned by the application; deleting it
// ends it.
QObject *KeepWindowsOnScreen();

} // namespace vt
