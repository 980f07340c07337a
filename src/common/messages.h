#pragma once

#include <QString>

namespace vt {

enum class MsgType { Error, Warning, Information, Confirmation };

// Buttons of a message box; several are combined into a mask.
enum MsgButton : int {
    MsgNone = 0,
    MsgYes = 1 << 0,
    MsgNo = 1 << 1,
    MsgOk = 1 << 2,
    MsgCancel = 1 << 3,
    MsgAbort = 1 << 4,
    MsgRetry = 1 << 5,
    MsgIgnore = 1 << 6,
    MsgAll = 1 << 7,
    MsgNoToAll = 1 << 8,
    MsgYesToAll = 1 << 9,
    MsgHelp = 1 << 10,
};

// Logic asks the user through this interface, never through widgets, so that
// tests can answer in place of the user. The program installs an
// implementation with real message boxes whose titles and button captions
// follow the interface language.
class IMessageService
{
public:
    virtual ~IMessageService() = default;
    // Returns the button chosen (MsgCancel when the box is closed otherwise).
    virtual MsgButton ask(MsgType type, const QString &text, int buttons, MsgButton defaultButton) = 0;
    // The same question with a check box of that caption ("do not show this
    // again"); *checked comes in as the box's state and goes back out as the
    // user left it. Services without a box answer through ask().
    virtual MsgButton askWithCheck(MsgType type, const QString &text, int buttons, MsgButton defaultButton,
                                   const QString &checkCaption, bool *checked)
    {
        return ask(type, text, buttons, defaultButton);
    }
};

IMessageService *messageService();
// Installs the service (not owned). Without one, every question is answered
// with its default button and nothing is shown.
void setMessageService(IMessageService *service);

MsgButton askUser(MsgType type, const QString &text, int buttons = MsgOk, MsgButton defaultButton = MsgNone);
MsgButton askUserWithCheck(MsgType type, const QString &text, int buttons, MsgButton defaultButton,
                           const QString &checkCaption, bool *checked);
// A way out of a window that holds typed values (Escape, Cancel, the title
// bar): Yes keeps them, No discards them, Cancel (and Escape) stays.
enum class TypedValuesChoice { Keep, Discard, Stay };
TypedValuesChoice askAboutTypedValues(const QString &question);

inline void showError(const QString &text) { askUser(MsgType::Error, text); }
inline void showWarning(const QString &text) { askUser(MsgType::Warning, text); }
inline void showInformation(const QString &text) { askUser(MsgType::Information, text); }

// The caption of a message-box button and the title of a box in the active
// interface language.
QString buttonCaption(MsgButton button);
QString messageTitle(MsgType type);

} // namespace vt
