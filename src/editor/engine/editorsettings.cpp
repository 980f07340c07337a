#include "editor/engine/editorsettings.h"

#include "common/globvars.h"
#include "common/inifile.h"
#include "data/servicedatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vt::editor {

EditorOptions EditorOpts;

namespace {
const QString kSection = QStringLiteral("Optionen");
}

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
    IniFile ini(path);
    if (!ini.load()) {
        options = EditorOptions();
        return false;
    }
    const EditorOptions defaults;
    options.IDBrowser = ini.readBool(kSection, QStringLiteral("IDBrowser"), defaults.IDBrowser);
    options.TestWebsite = ini.readString(kSection, QStringLiteral("TestWebsite"), defaults.TestWebsite);
    options.TestEmail = ini.readString(kSection, QStringLiteral("TestEmail"), defaults.TestEmail);
    return true;
}

bool SaveOptions(const EditorOptions &options, const QString &path)
{
    IniFile ini(path);
    ini.load(); // keeps keys of other versions
    ini.writeBool(kSection, QStringLiteral("IDBrowser"), options.IDBrowser);
    ini.writeString(kSection, QStringLiteral("TestWebsite"), options.TestWebsite);
    ini.writeString(kSection, QStringLiteral("TestEmail"), options.TestEmail);
    return ini.save();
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
