#pragma once

#include "common/messages.h"

#include <QList>
#include <QStringList>

namespace vt::test {

// Answers message boxes in place of the user while it lives: each question
// takes the next queued answer, or its default button, and is recorded.
class MessageRecorder : public IMessageService
{
public:
    MessageRecorder()
        : m_previous(messageService())
    {
        setMessageService(this);
    }
    ~MessageRecorder() override { setMessageService(m_previous); }

    MsgButton ask(MsgType type, const QString &text, int, MsgButton defaultButton) override
    {
        types << type;
        asked << text;
        return answers.isEmpty() ? defaultButton : answers.takeFirst();
    }

    QList<MsgButton> answers;
    QStringList asked;
    QList<MsgType> types;

private:
    IMessageService *m_previous;
};

} // namespace vt::test
