#pragma once

#include <QString>

class QWidget;

namespace vt::editor {

// Opens a web address (http, https) or an existing local document with the
// desktop's program for it. On failure one error box, in German as vendrel's
// windows are, names the file or address (as plain text) and the result is
// false.
bool OpenWithShell(QWidget *owner, const QString &target);

} // namespace vt::editor
