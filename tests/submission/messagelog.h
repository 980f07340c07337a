#pragma once

#include "common/messages.h"

#include <QList>
#include <QString>

// Answers the program's questions in place of the user and keeps what was asked.
class MessageLog : public vt::IMessageService
{
public:
    struct Message {
        vt::MsgType type;
        QString text;
    };

    MessageLog() { vt::setMessageService(this); }
    ~MessageLog() override { vt::setMessageService(nullptr); }

    // Answers, in order; when they run out the default button is chosen.
    QList<vt::MsgButton> answers;
    QList<Message> messages;

    vt::MsgButton ask(vt::MsgType type, const QString &text, int, vt::MsgButton defaultButton) override
    {
        messages.append({type, text});
        return answers.isEmpty() ? defaultButton : answers.takeFirst();
    }
    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }
};
