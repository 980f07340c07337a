/*
 * Passes questions for the user to the one installed service, and turns buttons and message types
 * into texts from the "global" string table. askUser() and askUserWithCheck() settle the default
 * button before they look for a service, so the same button serves as the service's default and as
 * the answer when there is no service. The service pointer is one plain global, read without a
 * lock.
 */
#include "common/messages.h"

#include "common/stringtable.h"

namespace vt {

namespace {
IMessageService *g_service = nullptr;

MsgButton firstButton(int buttons)
{
    // Tests the bits upwards from MsgYes (1) to MsgHelp (1024), so the lowest set bit wins: MsgNo
    // | MsgCancel (2 + 8) gives MsgNo.
    for (int b = 1; b <= MsgHelp; b <<= 1)
        if (buttons & b)
            return MsgButton(b);
    return MsgOk;
}
} // namespace

IMessageService *messageService()
{
    return g_service;
}

void setMessageService(IMessageService *service)
{
    g_service = service;
}

MsgButton askUser(MsgType type, const QString &text, int buttons, MsgButton defaultButton)
{
    if (defaultButton == MsgNone)
        defaultButton = firstButton(buttons);
    if (!g_service)
        return defaultButton;
    return g_service->ask(type, text, buttons, defaultButton);
}

MsgButton askUserWithCheck(MsgType type, const QString &text, int buttons, MsgButton defaultButton,
                           const QString &checkCaption, bool *checked)
{
    if (defaultButton == MsgNone)
        defaultButton = firstButton(buttons);
    // *checked then keeps the value that the caller put in.
    if (!g_service)
        return defaultButton;
    return g_service->askWithCheck(type, text, buttons, defaultButton, checkCaption, checked);
}

TypedValuesChoice askAboutTypedValues(const QString &question)
{
    // Without a service the default MsgYes comes back, so the typed values are kept; an answer
    // other than Yes or No means Stay.
    switch (askUser(MsgType::Confirmation, question, MsgYes | MsgNo | MsgCancel, MsgYes)) {
    case MsgYes: return TypedValuesChoice::Keep;
    case MsgNo: return TypedValuesChoice::Discard;
    default: return TypedValuesChoice::Stay;
    }
}

QString buttonCaption(MsgButton button)
{
    static const StringTable table(QStringLiteral("global"));
    switch (button) {
    case MsgYes: return table.text(QStringLiteral("BtnYes"));
    case MsgNo: return table.text(QStringLiteral("BtnNo"));
    case MsgOk: return table.text(QStringLiteral("BtnOK"));
    case MsgCancel: return table.text(QStringLiteral("BtnCancel"));
    case MsgAbort: return table.text(QStringLiteral("BtnAbort"));
    case MsgRetry: return table.text(QStringLiteral("BtnRetry"));
    case MsgIgnore: return table.text(QStringLiteral("BtnIgnore"));
    case MsgAll: return table.text(QStringLiteral("BtnAll"));
    case MsgNoToAll: return table.text(QStringLiteral("BtnNoToAll"));
    case MsgYesToAll: return table.text(QStringLiteral("BtnYesToAll"));
    case MsgHelp: return table.text(QStringLiteral("BtnHelp"));
    // A mask of several buttons matches no case either and also ends with the empty caption.
    case MsgNone: break;
    }
    return {};
}

QString messageTitle(MsgType type)
{
    static const StringTable table(QStringLiteral("global"));
    switch (type) {
    case MsgType::Error: return table.text(QStringLiteral("TitleError"));
    case MsgType::Warning: return table.text(QStringLiteral("TitleWarning"));
    case MsgType::Information: return table.text(QStringLiteral("TitleInformation"));
    case MsgType::Confirmation: return table.text(QStringLiteral("TitleConfirm"));
    }
    return {};
}

} // namespace vt
