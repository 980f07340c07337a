#pragma once

#include "shell/sectionpages.h"

namespace vt {

// The pages and tools of the program, as far as they are built.
TMainWindowParts MainWindowParts();

} // namespace vt
