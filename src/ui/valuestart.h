#pragma once

namespace vt {

// A value the program puts into a line edit shows its start, however long it
// is: Qt leaves the cursor at the end of a text set in code, so a long company
// name would show only its last letters. Every line edit the user is not in
// is drawn from the start of its value; the one the user is in keeps the
// cursor where the user has it. Applies to every line edit of the application
// (combo boxes' included, spin boxes' not) from now on; install once, after
// the application object is made.
void ShowStartOfProgramValues();

} // namespace vt
