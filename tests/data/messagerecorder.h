#pragma once

#include "common/messages.h"

#include <QStringList>

namespace vt::test {

// Answers every message box with its default button and keeps the texts, so
// that a test can see which messages were shown.
class MessageRecorder : public IMessageService
{
public:
    MessageRecorder() { setMessageService(this); }
    ~MessageRecorder() override { setMessageService(nullptr); }

    MsgButton ask(MsgType type, const QString &text, int, MsgButton defaultButton) override
    {
        types << type;
        texts << text;
        return defaultButton == MsgNone ? MsgOk : defaultButton;
    }

    void clear()
    {
        types.clear();
        texts.clear();
    }

    QList<MsgType> types;
    QStringList texts;
};

} // namespace vt::test
