#pragma once

#include "common/messages.h"

namespace vt {

// The program's message boxes: what logic asks through askUser() is shown
// as a modal box over the active window, with its title and button captions
// in the interface language. Install one instance at start:
//   static TMessageBoxService boxes; setMessageService(&boxes);
class TMessageBoxService : public IMessageService
{
public:
    TMessageBoxService() = default;
    // Boxes of a program whose windows speak one language only.
    explicit TMessageBoxService(int language)
        : m_language(language)
    {
    }

    MsgButton ask(MsgType type, const QString &text, int buttons, MsgButton defaultButton) override;
    MsgButton askWithCheck(MsgType type, const QString &text, int buttons, MsgButton defaultButton,
                           const QString &checkCaption, bool *checked) override;

private:
    MsgButton show(MsgType type, const QString &text, int buttons, MsgButton defaultButton,
                   const QString *checkCaption, bool *checked);

    int m_language = 0; // 0: the interface language
};

} // namespace vt
