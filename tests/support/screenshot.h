#pragma once

#include <QString>

class QWidget;

namespace vt::test {

// Saves a picture of the widget as <name>.png into the folder named by the
// environment variable VT_SCREENSHOT_DIR, when it is set; tests call it so a
// developer can look at windows as a user sees them.
void saveScreenshot(QWidget *widget, const QString &name);

} // namespace vt::test
