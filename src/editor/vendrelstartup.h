#pragma once

class QTranslator;

namespace vt::editor {

// The main block of vendrel: data root, storage module and message boxes,
// the main window over the user database, then the message loop.
int RunVendrel(int argc, char **argv);

// Installs Qt's own German texts (standard buttons and dialogs), since
// vendrel's windows are German whatever orvanta's language is. False when
// the translation files are not installed. Returns the installed translator
// (owned by the application), or nullptr.
QTranslator *InstallQtGermanTranslations();

} // namespace vt::editor
