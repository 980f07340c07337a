#pragma once

namespace vt::editor {

// The main block of vendrel: data root, storage module and message boxes,
// the main window over the user database, then the message loop.
int RunVendrel(int argc, char **argv);

} // namespace vt::editor
