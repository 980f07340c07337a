#pragma once

#include "common/messages.h"

#include <QList>
#include <QStringList>

namespace vt::test {

// Answers the program's message boxes in place of the user while it lives:
// each question takes the next queued answer, or its default button when
// none is queued, and is recorded.
class MessageRecorder : public IMessageService
{
public:
    MessageRecorder()
        : m_previous(messageService())
    {
        setMessageService(this);
    }
    ~MessageRecorder() override { setMessageService(m_previous); }

    MsgButton ask(MsgType type, const QString &text, int buttons, MsgButton defaultButton) override
    {
        types << type;
        texts << text;
        if (!answers.isEmpty())
            return answers.takeFirst();
        return defaultButton == MsgNone ? MsgOk : defaultButton;
    }

    // A question with a check box takes the next queued check state too
    // (when one is queued) and records the state it was shown with.
    MsgButton askWithCheck(MsgType type, const QString &text, int buttons, MsgButton defaultButton,
                           const QString &checkCaption, bool *checked) override
    {
        shownChecks << *checked;
        checkCaptions << checkCaption;
        if (!checks.isEmpty())
            *checked = checks.takeFirst();
        return ask(type, text, buttons, defaultButton);
    }

    void clear()
    {
        types.clear();
        texts.clear();
    }

    QList<MsgButton> answers;
    QList<bool> checks;      // states the user leaves the check box in
    QList<bool> shownChecks; // states the check box was shown with
    QStringList checkCaptions; // as the check box was shown
    QStringList texts;
    QList<MsgType> types;

private:
    IMessageService *m_previous;
};

} // namespace vt::test
