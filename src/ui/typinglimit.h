#pragma once

class QLineEdit;

namespace vt {

// Limits what the user types or pastes into an edit to limit characters,
// where QLineEdit::setMaxLength would also cut text the program puts in
// (a long title from a project file must come back whole when saved).
// Text longer than the limit that the program set may be edited and
// shortened, never lengthened.
void LimitTyping(QLineEdit *edit, int limit);
// The limit set by LimitTyping, 0 for none.
int TypingLimit(const QLineEdit *edit);

} // namespace vt
