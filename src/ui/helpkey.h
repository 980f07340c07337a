#pragma once

#include <functional>

class QAbstractButton;
class QWidget;

namespace vt {

// F1 where nothing else takes it opens help: the window's Help button is
// pressed, so key and button open the same page. A window without one answers
// with its own help (SetWindowHelp), else with the help of the window it was
// opened from, the nearest up the chain of parents that has any. Windows that
// bind F1 themselves (a QShortcut, a field with help of its own) keep their
// key: only an F1 that nothing in the window took comes here. A dialog button
// box's help button counts as a Help button; any other button is named one by
// MarkHelpButton. Applies to every window of the application from now on;
// install once, after the application object is made.
void AnswerF1WithHelp();

// Makes the button the Help button of its window.
void MarkHelpButton(QAbstractButton *button);

// The help of a window, for the windows opened from it that have none of
// their own (and for the window itself when no key of its own takes F1).
void SetWindowHelp(QWidget *window, std::function<void()> help);

} // namespace vt
