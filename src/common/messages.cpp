#include "common/messages.h"

#include "common/stringtable.h"

namespace vt {

namespace {
IMessageService *g_service = nullptr;

MsgButton firstButton(int buttons)
{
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
    if (!g_service)
        return defaultButton;
    return g_service->askWithCheck(type, text, buttons, defaultButton, checkCaption, checked);
}

QString buttonCaption(MsgButton button)
{
    return buttonCaption(button, LanguageDispatcher::instance().activeLanguage());
}

QString messageTitle(MsgType type)
{
    return messageTitle(type, LanguageDispatcher::instance().activeLanguage());
}

QString buttonCaption(MsgButton button, int language)
{
    static const StringTable table(QStringLiteral("global"));
    switch (button) {
    case MsgYes: return table.text(QStringLiteral("BtnYes"), language);
    case MsgNo: return table.text(QStringLiteral("BtnNo"), language);
    case MsgOk: return table.text(QStringLiteral("BtnOK"), language);
    case MsgCancel: return table.text(QStringLiteral("BtnCancel"), language);
    case MsgAbort: return table.text(QStringLiteral("BtnAbort"), language);
    case MsgRetry: return table.text(QStringLiteral("BtnRetry"), language);
    case MsgIgnore: return table.text(QStringLiteral("BtnIgnore"), language);
    case MsgAll: return table.text(QStringLiteral("BtnAll"), language);
    case MsgNoToAll: return table.text(QStringLiteral("BtnNoToAll"), language);
    case MsgYesToAll: return table.text(QStringLiteral("BtnYesToAll"), language);
    case MsgHelp: return table.text(QStringLiteral("BtnHelp"), language);
    case MsgNone: break;
    }
    return {};
}

QString messageTitle(MsgType type, int language)
{
    static const StringTable table(QStringLiteral("global"));
    switch (type) {
    case MsgType::Error: return table.text(QStringLiteral("TitleError"), language);
    case MsgType::Warning: return table.text(QStringLiteral("TitleWarning"), language);
    case MsgType::Information: return table.text(QStringLiteral("TitleInformation"), language);
    case MsgType::Confirmation: return table.text(QStringLiteral("TitleConfirm"), language);
    }
    return {};
}

} // namespace vt
