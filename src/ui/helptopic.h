#pragma once

#include <QString>

namespace vt {

// Opens the help page of a topic number in the active interface language with
// the desktop's browser; the index page stands in for a topic that has no page
// of its own. The pages are shipped as resources and copied into the folder
// "help/<en|de|fr>/" of the program folder first, since the browser cannot
// read resources. Returns false when no page could be written or opened.
bool ShowHelpTopic(int context);

// The file that ShowHelpTopic opens for a topic (after copying the pages).
// Empty when the pages could not be written; *why (when given) then says
// which file was in the way, where one was.
QString HelpPagePath(int context, int language, QString *why = nullptr);

} // namespace vt
