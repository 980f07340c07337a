#include "ui/helptopic.h"

#include "common/globvars.h"
#include "common/messages.h"
#include "common/regularfile.h"
#include "common/safefile.h"
#include "common/stringtable.h"
#include "common/urlopener.h"
#include "common/versions.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

namespace vt {

namespace {

QString languageFolder(int language)
{
    switch (language) {
    case LangGerman: return QStringLiteral("de");
    case LangFrench: return QStringLiteral("fr");
    default: return QStringLiteral("en");
    }
}

QString helpRoot()
{
    const QString base = GlobaleVariablen.ProgrammPfad.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1Char('/')
                             : GlobaleVariablen.ProgrammPfad;
    return base + QStringLiteral("help/");
}

// A page already in place is read only when it is a regular file of at most
// the new page's size: anything else is not the page.
bool writeIfChanged(const QString &path, const QByteArray &bytes, QString *why)
{
    QByteArray existing;
    const FileReadResult read = readRegularFile(path, bytes.size(), existing);
    if (read == FileReadResult::Ok && existing == bytes)
        return true;
    if (read == FileReadResult::NotRegular) {
        *why = fileReadMessage(read, path, bytes.size());
        return false;
    }
    return WriteFileAtomically(path, bytes, why);
}

// Copies every page of one language, so that links between pages work.
// Pages of an installed help update (a help version above the built-in one)
// are kept; the shipped pages only fill in what the update lacks.
bool copyPages(const QString &lang, const QString &target, QString *why)
{
    if (!QDir().mkpath(target))
        return false;
    const bool updated = CompareVersions(RegistryEintraege.IDVerOH, QString::fromLatin1(kBuiltInVersionOH)) > 0;
    QDirIterator it(QStringLiteral(":/help/") + lang);
    bool ok = true;
    while (it.hasNext()) {
        QFile page(it.next());
        if (updated && QFile::exists(target + it.fileName()))
            continue;
        if (!page.open(QIODevice::ReadOnly) || !writeIfChanged(target + it.fileName(), page.readAll(), why))
            ok = false;
    }
    return ok;
}

} // namespace

QString HelpPagePath(int context, int language, QString *why)
{
    const QString lang = languageFolder(language);
    const QString target = helpRoot() + lang + QLatin1Char('/');
    QString refusal;
    if (!copyPages(lang, target, &refusal)) {
        if (why)
            *why = refusal;
        return {};
    }
    const QString topic = target + QString::number(context) + QStringLiteral(".htm");
    return QFile::exists(topic) ? topic : target + QStringLiteral("index.htm");
}

bool ShowHelpTopic(int context)
{
    QString refusal;
    const QString page = HelpPagePath(context, LanguageDispatcher::instance().activeLanguage(), &refusal);
    if (!refusal.isEmpty())
        showError(refusal);
    return !page.isEmpty() && UrlOpener::instance().openLocalFile(page);
}

} // namespace vt
