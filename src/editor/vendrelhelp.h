#pragma once

class QWidget;

namespace vt::editor {

// The help topics of vendrel's windows.
inline constexpr int kHelpMainWindow = 10;
inline constexpr int kHelpServiceEditor = 13;
inline constexpr int kHelpCategories = 14;
inline constexpr int kHelpTestSubmission = 15;
inline constexpr int kHelpTextEditor = 16;

// Opens vendrel's help page of a topic. Its windows are German, so is its
// help, whatever orvanta's interface language.
bool ShowVendrelHelp(int context);
// F1 in the window opens its topic, and so does F1 in the dialogs opened
// from it that have no help of their own.
void InstallHelpKey(QWidget *window, int context);

} // namespace vt::editor
