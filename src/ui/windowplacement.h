#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace vt {

class IniFile;

// A window's place as the program's stores keep it: "Left", "Top", "Width",
// "Height" and "Maximized" in the given section. A stored size below minimum
// or beyond any screen is ignored, so a damaged store cannot hide the window.
void ReadWindowPlacement(const IniFile &Ini, const QString &Section, QWidget *Window, QSize Minimum);
void WriteWindowPlacement(IniFile &Ini, const QString &Section, const QWidget *Window);

} // namespace vt
