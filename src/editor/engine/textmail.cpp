/*
 * Measures the mail body in UTF-8 bytes, not characters, so an umlaut counts as two, and refuses
 * an oversized body whole.
 */
#include "editor/engine/textmail.h"

namespace vt::editor {

QStringList MailArguments(const QString &body, QString *error)
{
    if (body.toUtf8().size() > kMaxMailBodyBytes) {
        if (error)
            *error = QStringLiteral("Der Text ist zu lang für eine E-Mail (höchstens %1 KB).").arg(kMaxMailBodyBytes / 1024);
        return {};
    }
    return {QStringLiteral("--utf8"), QStringLiteral("--body"), body};
}

} // namespace vt::editor
