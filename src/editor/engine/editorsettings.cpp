#include "editor/engine/editorsettings.h"

#include "common/globvars.h"
#include "common/inifile.h"
#include "common/messages.h"
#include "common/regularfile.h"
#include "common/safefile.h"
#include "common/stringtable.h"
#include "common/textcodec.h"
#include "data/servicedatabase.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace vt::editor {

EditorOptions EditorOpts;

namespace {
// The options stand before any section. Files of earlier versions kept them
// in this section; it is still read.
const QString kTopLevel;
const QString kOldSection = QStringLiteral("Optionen");
const QStringList kKeys = {QStringLiteral("IDBrowser"), QStringLiteral("TestWebsite"), QStringLiteral("TestEmail")};

// Takes the keys before the first section header as the section named "".
void loadOptionsText(IniFile &ini, const QString &text)
{
    ini.loadFromText(QStringLiteral("[]\n") + text);
}

// Three short values: a file far bigger is not the program's.
constexpr qint64 kMaxOptionsBytes = 1024 * 1024;

// Reads the keys of "opts.ini". False when the file is there but cannot be
// read: no regular file, too large, no text, or not one key in it (the
// program never writes such a file).
bool loadOptionsFile(IniFile &ini)
{
    QByteArray bytes;
    switch (readRegularFile(ini.path(), kMaxOptionsBytes, bytes)) {
    case FileReadResult::Missing:
        return true;
    case FileReadResult::Ok:
        break;
    default:
        return false;
    }
    const QString text = decodeText(bytes);
    if (text.contains(QChar(0)))
        return false;
    loadOptionsText(ini, text);
    const QStringList sections = ini.sections();
    return std::any_of(sections.cbegin(), sections.cend(), [&ini](const QString &s) { return !ini.keys(s).isEmpty(); });
}

// A file that cannot be read is kept as it was under a dated name, out of
// the way of the options saved later; the user is told where.
bool keepUnreadableOptions(const QString &path, QString *error = nullptr)
{
    const QFileInfo there(path);
    if (there.isDir() || (!there.exists() && !there.isSymLink()))
        return false;
    const QString kept = KeepUnreadableFile(path, error);
    if (kept.isEmpty())
        return false;
    showWarning(QStringLiteral("Die Optionsdatei %1 konnte nicht gelesen werden. Sie wurde unverändert als %2 "
                               "aufbewahrt; es gelten die Standardoptionen.")
                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(kept)));
    return true;
}

QString readOption(const IniFile &ini, const QString &key, const QString &def)
{
    if (ini.valueExists(kTopLevel, key))
        return ini.readString(kTopLevel, key);
    return ini.readString(kOldSection, key, def);
}

// vendrel's windows are German: so is a writer's reason inside their messages.
bool writeGerman(const QString &path, const QByteArray &bytes, const QString &what, QString *error)
{
    const TextLanguage german(LangGerman);
    QString why;
    if (WriteFileAtomically(path, bytes, &why))
        return true;
    if (error)
        *error = what + QStringLiteral("\n") + why;
    return false;
}

const QString kOptionsNotSaved = QStringLiteral("Die Optionen konnten nicht gespeichert werden:");

EditorOptions optionsOf(const IniFile &ini)
{
    EditorOptions options;
    IniFile::parseBool(readOption(ini, QStringLiteral("IDBrowser"), QString()), &options.IDBrowser);
    options.TestWebsite = readOption(ini, QStringLiteral("TestWebsite"), options.TestWebsite);
    options.TestEmail = readOption(ini, QStringLiteral("TestEmail"), options.TestEmail);
    return options;
}
} // namespace

QString OptionsFilePath()
{
    return GlobaleVariablen.ProgrammPfad + QStringLiteral("opts.ini");
}

QString PlaceFilePath()
{
    return GlobaleVariablen.ProgrammPfad + QStringLiteral("einstellungen.txt");
}

bool LoadOptions(EditorOptions &options, const QString &path)
{
    if (GlobaleVariablen.ProgrammPfad.isEmpty())
        showError(QStringLiteral("Fehler!!!890"));
    IniFile ini(path);
    if (!loadOptionsFile(ini)) {
        keepUnreadableOptions(path);
        options = EditorOptions();
        return false;
    }
    options = optionsOf(ini);
    return true;
}

EditorOptions ParseOptions(const QString &text)
{
    IniFile ini;
    loadOptionsText(ini, text);
    return optionsOf(ini);
}

bool SaveOptions(const EditorOptions &options, const QString &path, QString *error)
{
    IniFile ini(path);
    // Keys of other versions stay; a file that cannot be read is kept aside.
    if (!loadOptionsFile(ini)) {
        // Where nothing can be kept aside (a folder is in the way), the
        // writer refuses below and says why.
        const TextLanguage german(LangGerman);
        QString why;
        if (!keepUnreadableOptions(path, &why) && !why.isEmpty()) {
            if (error)
                *error = kOptionsNotSaved + QStringLiteral("\n") + why;
            return false;
        }
        ini.clear();
    }
    for (const QString &key : kKeys)
        ini.deleteKey(kOldSection, key);
    if (ini.keys(kOldSection).isEmpty())
        ini.eraseSection(kOldSection);
    ini.writeBool(kTopLevel, QStringLiteral("IDBrowser"), options.IDBrowser);
    ini.writeString(kTopLevel, QStringLiteral("TestWebsite"), options.TestWebsite);
    ini.writeString(kTopLevel, QStringLiteral("TestEmail"), options.TestEmail);
    // The keys without a section come first, without a header.
    QString text = ini.toText();
    text.remove(0, text.indexOf(QLatin1Char('\n')) + 1);
    return writeGerman(path, text.toUtf8(), kOptionsNotSaved, error);
}

EditorPlace ParsePlace(const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    EditorPlace place;
    const QString name = QString::fromUtf8(lines.value(0)).trimmed();
    if (const ServiceIndexOrder *order = FindServiceIndexOrder(name))
        place.indexName = QString::fromLatin1(order->name);
    bool ok = false;
    const int number = QString::fromUtf8(lines.value(1)).trimmed().toInt(&ok);
    place.recordNumber = ok && number > 0 ? number : 0;
    return place;
}

EditorPlace ReadPlace(const QString &path)
{
    QByteArray bytes;
    if (readRegularFile(path, 64 * 1024, bytes) != FileReadResult::Ok)
        return {};
    return ParsePlace(bytes);
}

bool WritePlace(const EditorPlace &place, const QString &path, QString *error)
{
    return writeGerman(path, place.indexName.toUtf8() + '\n' + QByteArray::number(place.recordNumber) + '\n',
                       QStringLiteral("Sortierung und Datensatz der Liste konnten nicht gespeichert werden:"), error);
}

} // namespace vt::editor
