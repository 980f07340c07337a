#include "ui/helptopic.h"

#include "common/globvars.h"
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

bool writeIfChanged(const QString &path, const QByteArray &bytes)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return true;
    return WriteFileAtomically(path, bytes);
}

// Copies every page of one language, so that links between pages work.
// Pages of an installed help update (a help version above the built-in one)
// are kept; the shipped pages only fill in what the update lacks.
bool copyPages(const QString &lang, const QString &target)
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
        if (!page.open(QIODevice::ReadOnly) || !writeIfChanged(target + it.fileName(), page.readAll()))
            ok = false;
    }
    return ok;
}

} // namespace

QString HelpPagePath(int context, int language)
{
    const QString lang = languageFolder(language);
    const QString target = helpRoot() + lang + QLatin1Char('/');
    if (!copyPages(lang, target))
        return {};
    const QString topic = target + QString::number(context) + QStringLiteral(".htm");
    return QFile::exists(topic) ? topic : target + QStringLiteral("index.htm");
}

bool ShowHelpTopic(int context)
{
    const QString page = HelpPagePath(context, LanguageDispatcher::instance().activeLanguage());
    return !page.isEmpty() && UrlOpener::instance().openLocalFile(page);
}

} // namespace vt
