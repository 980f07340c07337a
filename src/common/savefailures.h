#pragma once

#include <QString>
#include <QStringList>

namespace vt {

class IniFile;

// How a store of settings that could not be written is told: once per action
// of the user, with the writer's reason (which names the file), in the
// interface language.

// While one lives, the failures told are gathered, and shown in one message
// when the outermost one ends: one action (a run, closing a window, an OK),
// one message. Failures told with the same message are joined into it, each
// reason once.
class TSaveFailures
{
public:
    TSaveFailures();
    ~TSaveFailures();
    TSaveFailures(const TSaveFailures &) = delete;
    TSaveFailures &operator=(const TSaveFailures &) = delete;
};

// Shows the complete text now, or gathers it while a TSaveFailures lives.
void TellSaveFailure(const QString &text);

// Tells message with %1 replaced by the writer's reason why (which names the
// file); "The settings could not be stored: %1" when no message is given.
void TellNotStored(const QString &why, const QString &message = {});

// Writes the store; on failure tells message with %1 replaced by the writer's
// reason ("The settings could not be stored: %1" when no message is given).
bool SaveSettingsFile(IniFile &ini, const QString &message = {});

// The same for stores written while their window is being freed, where no
// box may open halfway: the failures of one go are told once, when the
// program is back in its event loop, or at the latest by
// TellPendingSaveFailures at its end.
bool SaveSettingsFileAfterwards(IniFile &ini, const QString &message);
void TellPendingSaveFailures();

// A window's place and size: losing it costs nothing the user typed, so its
// failures are kept and told all in one message by TellWindowPlaceFailures
// when the program ends.
bool SaveWindowPlace(IniFile &ini);
// Tells the kept failures once and forgets them; files that the exit has
// already named in a message of their own are left out.
void TellWindowPlaceFailures(const QStringList &alreadyTold = {});

} // namespace vt
