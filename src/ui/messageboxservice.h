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
    MsgButton ask(MsgType type, const QString &text, int buttons, MsgButton defaultButton) override;
    MsgButton askWithCheck(MsgType type, const QString &text, int buttons, MsgButton defaultButton,
                           const QString &checkCaption, bool *checked) override;

private:
    MsgButton show(MsgType type, const QString &text, int buttons, MsgButton defaultButton,
                   const QString *checkCaption, bool *checked);
};

} // namespace vt
