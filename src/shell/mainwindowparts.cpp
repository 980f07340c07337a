#include "shell/mainwindowparts.h"

namespace vt {

TMainWindowParts MainWindowParts()
{
    TMainWindowParts parts;
    return parts;
}

} // namespace vt
