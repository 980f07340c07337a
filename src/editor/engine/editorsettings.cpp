#include "editor/engine/editorsettings.h"

#include "common/globvars.h"
#include "common/inifile.h"
#include "common/messages.h"
#include "data/servicedatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

bool loadOptionsFile(IniFile &ini)
{
    QFile file(ini.path());
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly) || file.size() > IniFile::kDefaultMaxBytes)
        return false;
    loadOptionsText(ini, QString::fromUtf8(file.readAll()));
    return true;
}

QString readOption(const IniFile &ini, const QString &key, const QString &def)
{
    if (ini.valueExists(kTopLevel, key))
        return ini.readString(kTopLevel, key);
    return ini.readString(kOldSection, key, def);
}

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

bool SaveOptions(const EditorOptions &options, const QString &path)
{
    IniFile ini(path);
    loadOptionsFile(ini); // keeps keys of other versions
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
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParsePlace(file.read(64 * 1024));
}

bool WritePlace(const EditorPlace &place, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(place.indexName.toUtf8() + '\n' + QByteArray::number(place.recordNumber) + '\n');
    return file.commit();
}

} // namespace vt::editor
