#pragma once

#include <QString>

namespace vt {

// Encodes one name or value of an HTML form as application/x-www-form-urlencoded
// does: the text as UTF-8, ASCII letters, digits and "*-._" kept, a blank as
// "+", every other byte as "%XX". Every form value the program sends goes
// through here (submission requests and the database editor's test
// submission), so that a value can never break its query.
QString FormEncode(const QString &text);

} // namespace vt
