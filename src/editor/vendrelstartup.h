#pragma once

#include <QStringList>

namespace vt {
class QtTranslations;
}

namespace vt::editor {

// The data root of vendrel as orvanta takes it: a folder whose path holds a
// line break is refused before anything is made there; the root is made and
// seeded, and becomes the program folder. False (after the message, in
// German) when vendrel cannot start there.
bool StartVendrelDataRoot(const QStringList &arguments);

// The main block of vendrel: data root, storage module and message boxes,
// the main window over the user database, then the message loop.
int RunVendrel(int argc, char **argv);

// The application's name; Qt's own texts (standard buttons and dialogs) in
// German, since vendrel's windows are German whatever orvanta's language is;
// values the program fills in shown from their start. Needs the application
// object, which owns the returned texts.
QtTranslations *SetUpVendrelApplication();

} // namespace vt::editor
