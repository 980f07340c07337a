/*
 * Stores settings and gathers the failures, so that the user gets one message instead of many. The
 * Tell functions pass through gather(), which files a text under its message, and the outermost
 * TSaveFailures shows the whole list as it ends. Failures that must wait are parked first:
 * SaveSettingsFileAfterwards keeps one text for a queued call, and SaveWindowPlace keeps one
 * reason per file until TellWindowPlaceFailures. The gathered list, the parked texts and the
 * nesting count are globals shared by these functions.
 */
#include "common/savefailures.h"

#include "common/inifile.h"
#include "common/messages.h"
#include "common/stringtable.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>

#include <algorithm>

#include <utility>
#include <vector>

namespace vt {

namespace {

int g_gathering = 0; // TSaveFailures alive

// What was told since the outermost began: a message with the reasons that
// fill its %1 (none for a complete text), in the order they came.
struct Gathered {
    // Also the key: failures with an equal message share one entry.
    QString message;
    QStringList reasons;
};
std::vector<Gathered> g_gathered;
QString g_pending;         // the first failure of stores written afterwards
bool g_pendingPosted = false;

struct PlaceFailure {
    // The cleaned path, which SaveWindowPlace and TellWindowPlaceFailures compare by.
    QString file;
    QString why; // names the file
};
std::vector<PlaceFailure> g_places;

QString globalText(const char *id)
{
    return StringTable(QStringLiteral("global")).text(QLatin1String(id));
}

// Writes the store; on failure gives the writer's reason, which names the file.
bool save(IniFile &ini, QString *why)
{
    QString error;
    if (ini.save(&error))
        return true;
    *why = error.isEmpty() ? QDir::toNativeSeparators(ini.path()) : error;
    return false;
}

QString failureText(const QString &message, const QString &why)
{
    return (message.isEmpty() ? globalText("SettingsNotStored") : message).arg(why);
}

} // namespace

TSaveFailures::TSaveFailures()
{
    ++g_gathering;
}

TSaveFailures::~TSaveFailures()
{
    // Only the outermost one goes on; with two alive, the inner one brings the count to 1 and
    // leaves.
    if (--g_gathering > 0 || g_gathered.empty())
        return;
    QStringList texts;
    // The list is emptied before the box opens, so a failure told meanwhile starts a new one.
    // Complete texts skip arg(), so a %1 in them, perhaps from a file name, stays.
    for (const Gathered &told : std::exchange(g_gathered, {}))
        texts << (told.reasons.isEmpty() ? told.message : told.message.arg(told.reasons.join(u'\n')));
    showError(texts.join(QStringLiteral("\n\n")));
}

namespace {

void gather(const QString &message, const QString &reason)
{
    // Makes the immediate case the same as the gathered one. With none alive the count goes from 0
    // to 1, and this object's end shows the message on return; otherwise the outer one shows it
    // later.
    const TSaveFailures one;
    for (Gathered &told : g_gathered) {
        if (told.message != message)
            continue;
        if (!reason.isEmpty() && !told.reasons.contains(reason))
            told.reasons << reason;
        return;
    }
    g_gathered.push_back({message, reason.isEmpty() ? QStringList() : QStringList{reason}});
}

} // namespace

void TellSaveFailure(const QString &text)
{
    gather(text, QString());
}

void TellNotStored(const QString &why, const QString &message)
{
    // The default text is filled in before gathering, so that failures told without a message join
    // under one entry.
    gather(message.isEmpty() ? globalText("SettingsNotStored") : message, why);
}

bool SaveSettingsFile(IniFile &ini, const QString &message)
{
    QString why;
    if (save(ini, &why))
        return true;
    TellNotStored(why, message);
    return false;
}

bool SaveSettingsFileAfterwards(IniFile &ini, const QString &message)
{
    QString why;
    if (save(ini, &why))
        return true;
    // Only the first text is kept; later ones still return false to their callers.
    if (g_pending.isEmpty())
        g_pending = failureText(message, why);
    // The flag allows one queued call at a time. Without an application object nothing is queued,
    // and the text waits for a direct call of TellPendingSaveFailures.
    if (!g_pendingPosted && QCoreApplication::instance()) {
        g_pendingPosted = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), &TellPendingSaveFailures, Qt::QueuedConnection);
    }
    return false;
}

void TellPendingSaveFailures()
{
    // Cleared first, so that a failure after this can queue a new call. If a direct call came
    // earlier, the queued one finds no text and does nothing.
    g_pendingPosted = false;
    if (!g_pending.isEmpty())
        TellSaveFailure(std::exchange(g_pending, QString()));
}

bool SaveWindowPlace(IniFile &ini)
{
    QString why;
    if (save(ini, &why))
        return true;
    const QString file = QDir::cleanPath(ini.path());
    for (PlaceFailure &kept : g_places) {
        if (kept.file == file) {
            kept.why = why; // the latest reason
            return false;
        }
    }
    g_places.push_back({file, why});
    return false;
}

void TellWindowPlaceFailures(const QStringList &alreadyTold)
{
    QStringList lines;
    // Taking the list out forgets the skipped files as well as those told.
    for (const PlaceFailure &kept : std::exchange(g_places, {})) {
        // Both sides are cleaned paths, so "/a//b.ini" matches "/a/b.ini".
        const bool told = std::any_of(alreadyTold.begin(), alreadyTold.end(),
                                      [&](const QString &file) { return QDir::cleanPath(file) == kept.file; });
        if (!told)
            lines << kept.why;
    }
    if (!lines.isEmpty())
        TellSaveFailure(globalText("WindowPlacesNotStored").arg(lines.join(u'\n')));
}

} // namespace vt
