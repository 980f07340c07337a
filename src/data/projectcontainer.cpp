#include "data/projectdata.h"

#include "common/componentstream.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/regularfile.h"
#include "common/stringtable.h"
#include "common/textcodec.h"
#include "data/projectproperties.h"

#include <QSaveFile>
#include <QtEndian>

namespace vt {

namespace {

const QString kClassName = QStringLiteral("TVTProjectData");
const QString kDetailsPrefix = QStringLiteral("ProjektDetails.");
const QString kDetailsOfItem = QStringLiteral("Details.");
constexpr qsizetype kLegacyRecordSize = 13195;

QString text(const char *id)
{
    return StringTable(QStringLiteral("projdata")).text(QString::fromLatin1(id));
}

// The message for a file of `size` bytes over the limit, in whole MB.
QString tooLarge(qint64 size, qint64 limit)
{
    const qint64 mb = 1 << 20;
    return Format(text("FileTooLarge"), (size + mb - 1) / mb, limit / mb);
}

using Projects = std::vector<std::unique_ptr<TVTProjectData>>;

// --- format 1: component stream ----------------------------------------------

void addText(StreamProperties &props, const QString &name, const QString &value)
{
    if (!value.isEmpty())
        addProperty(props, name, StreamValue::fromString(value));
}

void addDate(StreamProperties &props, const QString &name, const QDateTime &value)
{
    if (value.isValid() && DateTimeToDays(value) != 0)
        addProperty(props, name, StreamValue::fromFloat(DateTimeToDays(value)));
}

void addNumber(StreamProperties &props, const QString &name, int value)
{
    addProperty(props, name, StreamValue::fromInt(value));
}

StreamComponent toComponent(const TVTProjectData &project)
{
    StreamComponent c;
    c.className = kClassName;
    StreamProperties &props = c.properties;
    if (project.Tag != 0)
        addNumber(props, QStringLiteral("Tag"), project.Tag);
    addProperty(props, QStringLiteral("Geaendert"), StreamValue::fromBool(project.Geaendert));
    addProperty(props, QStringLiteral("URLFehler"), StreamValue::fromBool(project.URLFehler));
    addText(props, QStringLiteral("ProjectName"), project.ProjectName);
    addText(props, QStringLiteral("ProjectDescription"), project.ProjectDescription);
    for (const DetailProperty &p : DetailProperties()) {
        if (p.isNumber())
            addNumber(props, kDetailsPrefix + p.name, p.number(project.ProjektDetails));
        else
            addText(props, kDetailsPrefix + p.name, p.text(project.ProjektDetails));
    }

    std::vector<StreamProperties> items;
    for (int i = 0; i < project.AnmeldeStatus.Count(); ++i) {
        const TSDAnmeldeStatusItem &item = project.AnmeldeStatus.GetItem(i);
        StreamProperties &p = items.emplace_back();
        addText(p, QStringLiteral("Text"), item.Text);
        addDate(p, QStringLiteral("Date"), item.Date);
        addNumber(p, QStringLiteral("Number"), item.Number);
        addNumber(p, QStringLiteral("Code"), item.Code);
        addText(p, QStringLiteral("Comment"), item.Comment);
    }
    addProperty(props, QStringLiteral("AnmeldeStatus"), StreamValue::fromCollection(std::move(items)));

    items.clear();
    for (int i = 0; i < project.Status.Count(); ++i) {
        const TStatusberichtItem &item = project.Status.GetItem(i);
        StreamProperties &p = items.emplace_back();
        addText(p, QStringLiteral("Suchdienst"), item.Suchdienst);
        addDate(p, QStringLiteral("Date"), item.Date);
        addText(p, QStringLiteral("Details.Fehlermeldung"), item.Details.Fehlermeldung);
        addNumber(p, QStringLiteral("Details.Fehlercode"), item.Details.Fehlercode);
        addNumber(p, QStringLiteral("Details.EngineNr"), item.Details.EngineNr);
        addText(p, QStringLiteral("Details.URLAnmeldeseite"), item.Details.URLAnmeldeseite);
        addText(p, QStringLiteral("Details.PfadAntwortSeite"), item.Details.PfadAntwortSeite);
    }
    addProperty(props, QStringLiteral("Status"), StreamValue::fromCollection(std::move(items)));

    items.clear();
    for (int i = 0; i < project.TextFiles.Count(); ++i) {
        StreamProperties &p = items.emplace_back();
        addText(p, QStringLiteral("Title"), project.TextFiles.GetItem(i).Title);
        addText(p, QStringLiteral("FilePath"), project.TextFiles.GetItem(i).FilePath);
    }
    addProperty(props, QStringLiteral("TextFiles"), StreamValue::fromCollection(std::move(items)));
    return c;
}

// Assigns stream values to typed targets; any value of the wrong kind makes
// the whole file invalid.
struct Assign {
    bool ok = true;

    void text(const StreamValue &v, QString &target)
    {
        const auto s = v.toString();
        ok = ok && s.has_value();
        if (s)
            target = *s;
    }
    void number(const StreamValue &v, int &target)
    {
        const auto n = v.toInt32();
        ok = ok && n.has_value();
        if (n)
            target = *n;
    }
    void boolean(const StreamValue &v, bool &target)
    {
        const auto b = v.toBool();
        ok = ok && b.has_value();
        if (b)
            target = *b;
    }
    void date(const StreamValue &v, QDateTime &target)
    {
        const auto days = v.toFloat();
        const QDateTime when = days ? DaysToDateTime(*days) : QDateTime();
        ok = ok && when.isValid();
        target = days && *days == 0 ? QDateTime() : when;
    }
    bool unknown() { return ok = false; }
};

bool is(const QString &name, const char *expected)
{
    return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

bool readDetail(const QString &name, const StreamValue &v, TProjektDetails &details, Assign &a)
{
    for (const DetailProperty &p : DetailProperties()) {
        if (name.compare(p.name, Qt::CaseInsensitive) != 0)
            continue;
        if (p.isNumber()) {
            int n = 0;
            a.number(v, n);
            p.setNumber(details, n);
        } else {
            QString s;
            a.text(v, s);
            p.setText(details, s);
        }
        return true;
    }
    return a.unknown();
}

template<typename Item, typename Fill>
void readCollection(const StreamValue &v, TProjectDataCollection<Item> &target, Assign &a, Fill fill)
{
    if (v.type != StreamValue::Type::Collection) {
        a.unknown();
        return;
    }
    for (const StreamProperties &props : v.items) {
        Item &item = target.Add();
        for (const StreamProperty &p : props)
            fill(p.name, p.value, item);
    }
}

bool fromComponent(const StreamComponent &c, TVTProjectData &project)
{
    if (!c.children.empty())
        return false;
    Assign a;
    for (const StreamProperty &prop : c.properties) {
        const QString &name = prop.name;
        const StreamValue &v = prop.value;
        if (name.startsWith(kDetailsPrefix, Qt::CaseInsensitive))
            readDetail(name.mid(kDetailsPrefix.size()), v, project.ProjektDetails, a);
        else if (is(name, "Tag"))
            a.number(v, project.Tag);
        else if (is(name, "Geaendert"))
            a.boolean(v, project.Geaendert);
        else if (is(name, "URLFehler"))
            a.boolean(v, project.URLFehler);
        else if (is(name, "ProjectName"))
            a.text(v, project.ProjectName);
        else if (is(name, "ProjectDescription"))
            a.text(v, project.ProjectDescription);
        else if (is(name, "AnmeldeStatus"))
            readCollection(v, project.AnmeldeStatus, a, [&a](const QString &n, const StreamValue &iv,
                                                              TSDAnmeldeStatusItem &item) {
                if (is(n, "Text"))
                    a.text(iv, item.Text);
                else if (is(n, "Date"))
                    a.date(iv, item.Date);
                else if (is(n, "Number"))
                    a.number(iv, item.Number);
                else if (is(n, "Code"))
                    a.number(iv, item.Code);
                else if (is(n, "Comment"))
                    a.text(iv, item.Comment);
                else
                    a.unknown();
            });
        else if (is(name, "Status"))
            readCollection(v, project.Status, a, [&a](const QString &n, const StreamValue &iv,
                                                      TStatusberichtItem &item) {
                const QString detail = n.startsWith(kDetailsOfItem, Qt::CaseInsensitive) ? n.mid(kDetailsOfItem.size())
                                                                                         : QString();
                if (is(n, "Suchdienst"))
                    a.text(iv, item.Suchdienst);
                else if (is(n, "Date"))
                    a.date(iv, item.Date);
                else if (is(detail, "Fehlermeldung"))
                    a.text(iv, item.Details.Fehlermeldung);
                else if (is(detail, "Fehlercode"))
                    a.number(iv, item.Details.Fehlercode);
                else if (is(detail, "EngineNr"))
                    a.number(iv, item.Details.EngineNr);
                else if (is(detail, "URLAnmeldeseite"))
                    a.text(iv, item.Details.URLAnmeldeseite);
                else if (is(detail, "PfadAntwortSeite"))
                    a.text(iv, item.Details.PfadAntwortSeite);
                else
                    a.unknown();
            });
        else if (is(name, "TextFiles"))
            readCollection(v, project.TextFiles, a, [&a](const QString &n, const StreamValue &iv,
                                                         TTextFileItem &item) {
                if (is(n, "Title"))
                    a.text(iv, item.Title);
                else if (is(n, "FilePath"))
                    a.text(iv, item.FilePath);
                else
                    a.unknown();
            });
        else
            a.unknown();
        if (!a.ok)
            return false;
    }
    return true;
}

// A file that starts with the signature is a component stream through and
// through: a component cut short or of another class refuses the file.
bool readComponents(const QByteArray &data, Projects &projects)
{
    ComponentStreamReader reader(data);
    while (!reader.atEnd()) {
        StreamComponent c;
        auto project = std::make_unique<TVTProjectData>();
        if (!reader.readComponent(c, kClassName) || !fromComponent(c, *project))
            return false;
        projects.push_back(std::move(project));
    }
    return true;
}

// --- format 2: text blocks ---------------------------------------------------

enum class BlockResult { NoBlock, Read, Broken };

BlockResult readTextBlocks(const QByteArray &data, Projects &projects)
{
    QStringList lines = decodeText(data).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // One pass: each block is handed over as its own lines only, so the work
    // grows with the file and not with the file times its blocks. A last
    // block without its end line runs to the end of the file.
    qsizetype i = 0;
    for (;;) {
        while (i < lines.size() && !lines.at(i).startsWith(QLatin1String("/*** Start")))
            ++i;
        if (i == lines.size())
            break;
        qsizetype end = i + 1;
        while (end < lines.size() && !lines.at(end).contains(QLatin1String("/*** End")))
            ++end;
        auto project = std::make_unique<TVTProjectData>();
        if (!project->LoadFromTextStream(lines.mid(i, end - i + 1)))
            return BlockResult::Broken;
        projects.push_back(std::move(project));
        i = end + 1;
        if (i >= lines.size())
            break;
    }
    return projects.empty() ? BlockResult::NoBlock : BlockResult::Read;
}

// --- format 3: the legacy record ---------------------------------------------

class LegacyRecord
{
public:
    explicit LegacyRecord(const QByteArray &data)
        : m_data(data)
    {
    }

    // A short string of the given capacity; a length beyond it is broken.
    bool text(qsizetype offset, int capacity, QString &value) const
    {
        const int length = quint8(m_data.at(offset));
        if (length > capacity)
            return false;
        value = fromWindows1252(m_data.mid(offset + 1, length));
        return true;
    }
    int number(qsizetype offset) const { return qFromLittleEndian<qint32>(m_data.constData() + offset); }

private:
    const QByteArray &m_data;
};

bool readLegacyRecord(const QByteArray &data, Projects &projects)
{
    if (data.size() < kLegacyRecordSize)
        return false;
    const LegacyRecord record(data);
    auto project = std::make_unique<TVTProjectData>();
    TProjektDetails &d = project->ProjektDetails;
    const struct {
        qsizetype offset;
        int capacity;
        void (TProjektDetails::*set)(const QString &);
    } texts[] = {
        {0, 30, &TProjektDetails::setFirstname},
        {31, 30, &TProjektDetails::setLastname},
        {62, 30, &TProjektDetails::setTitle_person},
        {93, 30, &TProjektDetails::setmobile},
        {124, 30, &TProjektDetails::settollfree},
        {155, 30, &TProjektDetails::setFax},
        {186, 30, &TProjektDetails::setphone},
        {217, 15, &TProjektDetails::setPostcode},
        {233, 50, &TProjektDetails::setCity},
        {284, 60, &TProjektDetails::setAddress},
        {345, 60, &TProjektDetails::setGeneralEmail},
        {406, 50, &TProjektDetails::setCompany},
        {457, 50, &TProjektDetails::setproducts},
        {508, 30, &TProjektDetails::setState},
        {539, 50, &TProjektDetails::setTitle},
        {590, 100, &TProjektDetails::setURL},
        {691, 60, &TProjektDetails::setDescriptionShort},
        {752, 100, &TProjektDetails::setFirstLastNameWebMaster},
        {853, 60, &TProjektDetails::setWebmasterEmail},
        {914, 15, &TProjektDetails::setpassword},
        {933, 255, &TProjektDetails::setAKeywords},
        {1189, 255, &TProjektDetails::setDescriptionLong},
    };
    QString value;
    for (const auto &t : texts) {
        if (!record.text(t.offset, t.capacity, value))
            return false;
        (d.*t.set)(value);
    }
    bool ok = false;
    if (!record.text(930, 2, value))
        return false;
    d.setAge(value.trimmed().toInt(&ok));
    if (!ok)
        return false;
    d.setLanguage(record.number(1445));
    d.setwebtype(record.number(1449));
    d.setCategory(record.number(1453));
    d.setcountry(record.number(1457));
    d.setGreeting(record.number(1461));
    for (int n = 1; n <= TProjektDetails::kKeyCount; ++n) {
        if (!record.text(1469 + 31 * (n - 1), 30, value))
            return false;
        d.setKey(n, value);
    }
    if (!record.text(1934, 255, value))
        return false;
    d.setNameVorname(value);
    // Marked changed, so that leaving the program offers to save it anew.
    project->Geaendert = true;
    projects.push_back(std::move(project));
    return true;
}

// Tries the three formats in order; *legacy tells whether the last one read
// the file.
bool readProjects(const QByteArray &data, Projects &projects, bool *legacy)
{
    *legacy = false;
    if (data.startsWith("TPF0"))
        return readComponents(data, projects);
    switch (readTextBlocks(data, projects)) {
    case BlockResult::Read:
        return true;
    case BlockResult::Broken:
        return false;
    case BlockResult::NoBlock:
        break;
    }
    projects.clear();
    *legacy = true;
    return readLegacyRecord(data, projects);
}

} // namespace

TVTProjectData &TVTProjectContainer::Add(std::unique_ptr<TVTProjectData> project)
{
    if (!project)
        project = std::make_unique<TVTProjectData>();
    project->Geaendert = false;
    return *m_projects.emplace_back(std::move(project));
}

void TVTProjectContainer::Clear()
{
    m_projects.clear();
}

void TVTProjectContainer::SetChanged(bool value)
{
    m_changed = value;
    for (const auto &project : m_projects)
        project->Geaendert = value;
}

bool TVTProjectContainer::AnyChanged() const
{
    for (const auto &project : m_projects) {
        if (project->Geaendert)
            return true;
    }
    return false;
}

bool TVTProjectContainer::Load(QString *error)
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (FileName.isEmpty())
        return failed(text("FileNameNotSet"));
    const RegularFileData file = ReadRegularFile(FileName, MaxFileSize);
    QString message;
    switch (file.status) {
    case FileRead::Ok:
        return LoadFromData(file.data, error);
    case FileRead::Unreadable:
        return failed(file.error);
    case FileRead::NotRegular:
        message = text("NotAFile");
        break;
    case FileRead::TooLarge:
        message = tooLarge(file.size, MaxFileSize);
        break;
    }
    showError(message);
    return failed(message);
}

bool TVTProjectContainer::LoadFromData(const QByteArray &data, QString *error)
{
    Projects projects;
    bool legacy = false;
    if (data.size() > MaxFileSize) {
        const QString message = tooLarge(data.size(), MaxFileSize);
        showError(message);
        if (error)
            *error = message;
        return false;
    }
    if (!readProjects(data, projects, &legacy)) {
        const QString message = text("InvalidFormat");
        showError(message);
        if (error)
            *error = message;
        return false;
    }
    m_projects = std::move(projects);
    if (!legacy)
        SetChanged(false);
    return true;
}

bool TVTProjectContainer::Save(QString *error)
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (FileName.isEmpty())
        return failed(text("FileNameNotSet"));
    ComponentStreamWriter writer;
    for (const auto &project : m_projects)
        writer.writeComponent(toComponent(*project));
    // Refused before anything is written, so that no file exists that this
    // program could not open again.
    if (writer.data().size() > MaxFileSize)
        return failed(tooLarge(writer.data().size(), MaxFileSize));
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(writer.data()) != writer.data().size() || !file.commit())
        return failed(file.errorString());
    SetChanged(false);
    return true;
}

} // namespace vt
