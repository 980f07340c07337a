#pragma once

namespace vt {

// The main block of orvanta: single instance, splash window with the
// settings, the modules and the main window, then the message loop.
int RunOrvanta(int argc, char **argv);

} // namespace vt
