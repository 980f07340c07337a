#pragma once

#include <QString>
#include <QStringList>

namespace vt::editor {

// The largest body handed to the mail program: the command line of a
// process is limited, and a body is never cut.
inline constexpr int kMaxMailBodyBytes = 96 * 1024;

// The argument list of `xdg-email` for a new message with this body and no
// subject or recipients; empty (with *error set) when the body is too large.
QStringList MailArguments(const QString &body, QString *error = nullptr);

} // namespace vt::editor
