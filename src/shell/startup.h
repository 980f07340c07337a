#pragma once

#include <QStringList>

namespace vt {

// Fixes the program folder of this start (GlobaleVariablen.ProgrammPfad)
// from the arguments and seeds it. A folder the settings could not store
// (a line break in its path) is refused before anything is made there.
// False, after telling the user, when the program must end.
bool StartDataRoot(const QStringList &arguments);

// The main block of orvanta: single instance, splash window with the
// settings, the modules and the main window, then the message loop.
int RunOrvanta(int argc, char **argv);

} // namespace vt
