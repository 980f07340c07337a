#pragma once

namespace vt {

// An Alt letter that no control took (its button is grey, or no control has
// that letter) is not typed into the text field that has the focus: Alt
// letters choose controls, they never write. Applies to every window of the
// application from now on; install once, after the application object is
// made.
void KeepAltLettersOutOfFields();

} // namespace vt
