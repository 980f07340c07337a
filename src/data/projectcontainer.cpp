#include "data/projectdata.h"

#include "common/componentstream.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/regularfile.h"
#include "common/safefile.h"
#include "common/stringtable.h"
#include "common/textcodec.h"
#include "data/projectproperties.h"
#include "data/sharedtexts.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace vt {

namespace {

const QString kClassName = QStringLiteral("TVTProjectData");
const QString kDetailsPrefix = QStringLiteral("ProjektDetails.");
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
//
// Projects are written and read piece by piece, straight between the records
// and the bytes: a project's status report can hold a million entries, and a
// tree of the whole stream in between would take many times the file's size.

void writeText(ComponentStreamWriter &w, const QString &name, const QString &value)
{
    if (!value.isEmpty())
        w.writeProperty(name, StreamValue::fromString(value));
}

void writeDate(ComponentStreamWriter &w, const QString &name, const QDateTime &value)
{
    if (value.isValid() && DateTimeToDays(value) != 0)
        w.writeProperty(name, StreamValue::fromFloat(DateTimeToDays(value)));
}

void writeNumber(ComponentStreamWriter &w, const QString &name, int value)
{
    w.writeProperty(name, StreamValue::fromInt(value));
}

void writeSubmitItem(ComponentStreamWriter &w, const TSDAnmeldeStatusItem &item)
{
    w.beginItem();
    writeText(w, QStringLiteral("Text"), item.Text);
    writeDate(w, QStringLiteral("Date"), item.Date);
    writeNumber(w, QStringLiteral("Number"), item.Number);
    writeNumber(w, QStringLiteral("Code"), item.Code);
    writeText(w, QStringLiteral("Comment"), item.Comment);
    w.endItem();
}

void writeStatusItem(ComponentStreamWriter &w, const TStatusberichtItem &item)
{
    w.beginItem();
    writeText(w, QStringLiteral("Suchdienst"), item.Suchdienst);
    writeDate(w, QStringLiteral("Date"), item.Date);
    writeText(w, QStringLiteral("Details.Fehlermeldung"), item.Details.Fehlermeldung);
    writeNumber(w, QStringLiteral("Details.Fehlercode"), item.Details.Fehlercode);
    writeNumber(w, QStringLiteral("Details.EngineNr"), item.Details.EngineNr);
    writeText(w, QStringLiteral("Details.URLAnmeldeseite"), item.Details.URLAnmeldeseite);
    writeText(w, QStringLiteral("Details.PfadAntwortSeite"), item.Details.PfadAntwortSeite);
    w.endItem();
}

void writeTextFileItem(ComponentStreamWriter &w, const TTextFileItem &item)
{
    w.beginItem();
    writeText(w, QStringLiteral("Title"), item.Title);
    writeText(w, QStringLiteral("FilePath"), item.FilePath);
    w.endItem();
}

void writeProject(ComponentStreamWriter &w, const TVTProjectData &project)
{
    w.beginComponent(kClassName);
    if (project.Tag != 0)
        writeNumber(w, QStringLiteral("Tag"), project.Tag);
    w.writeProperty(QStringLiteral("Geaendert"), StreamValue::fromBool(project.Geaendert));
    w.writeProperty(QStringLiteral("URLFehler"), StreamValue::fromBool(project.URLFehler));
    writeText(w, QStringLiteral("ProjectName"), project.ProjectName);
    writeText(w, QStringLiteral("ProjectDescription"), project.ProjectDescription);
    for (const DetailProperty &p : DetailProperties()) {
        if (p.isNumber())
            writeNumber(w, kDetailsPrefix + p.name, p.number(project.ProjektDetails));
        else
            writeText(w, kDetailsPrefix + p.name, p.text(project.ProjektDetails));
    }

    w.beginCollection(QStringLiteral("AnmeldeStatus"));
    for (int i = 0; i < project.AnmeldeStatus.Count(); ++i)
        writeSubmitItem(w, project.AnmeldeStatus.GetItem(i));
    w.endCollection();

    w.beginCollection(QStringLiteral("Status"));
    for (int i = 0; i < project.Status.Count(); ++i)
        writeStatusItem(w, project.Status.GetItem(i));
    w.endCollection();

    w.beginCollection(QStringLiteral("TextFiles"));
    for (int i = 0; i < project.TextFiles.Count(); ++i)
        writeTextFileItem(w, project.TextFiles.GetItem(i));
    w.endCollection();
    w.endComponent();
}

// --- the least size of a file, known before it is built ----------------------
//
// A save over the limit is refused from these figures, without building an
// image of perhaps a gigabyte first. Each is a lower bound of what the writer
// makes, so a file that fits is never refused.

// The fewest bytes a text's characters take: UTF-8, or two bytes a unit
// where the writer uses the wide form, whichever is less.
qint64 leastTextBytes(const QString &text)
{
    qint64 utf8 = 0;
    for (const QChar c : text)
        utf8 += c.unicode() < 0x80 ? 1 : (c.unicode() < 0x800 || c.isSurrogate()) ? 2 : 3;
    return std::min(utf8, 2 * qint64(text.size()));
}

// What an item takes with every text empty and every number zero: the least
// it can take, measured on the writer itself.
template <typename Item>
qint64 emptyBytes(void (*write)(ComponentStreamWriter &, const Item &))
{
    ComponentStreamWriter w;
    write(w, Item());
    return w.data().size();
}

template <typename Collection, typename Texts>
qint64 leastItemsBytes(const Collection &items, qint64 emptyItem, Texts texts)
{
    qint64 bytes = 0;
    for (int i = 0; i < items.Count(); ++i)
        bytes += emptyItem + texts(items.GetItem(i));
    return bytes;
}

// A project without texts, items or numbers: the least any project takes.
qint64 emptyProjectBytes()
{
    TVTProjectData project;
    project.Tag = 0;
    for (const DetailProperty &p : DetailProperties()) {
        if (p.isNumber())
            p.setNumber(project.ProjektDetails, 0);
        else
            p.setText(project.ProjektDetails, QString());
    }
    ComponentStreamWriter w;
    writeProject(w, project);
    return w.data().size();
}

qint64 leastProjectBytes(const TVTProjectData &project)
{
    static const qint64 emptyProject = emptyProjectBytes();
    static const qint64 emptySubmit = emptyBytes(&writeSubmitItem);
    static const qint64 emptyStatus = emptyBytes(&writeStatusItem);
    static const qint64 emptyTextFile = emptyBytes(&writeTextFileItem);
    qint64 bytes = emptyProject + leastTextBytes(project.ProjectName) + leastTextBytes(project.ProjectDescription);
    for (const DetailProperty &p : DetailProperties())
        if (!p.isNumber())
            bytes += leastTextBytes(p.text(project.ProjektDetails));
    bytes += leastItemsBytes(project.AnmeldeStatus, emptySubmit, [](const TSDAnmeldeStatusItem &item) {
        return leastTextBytes(item.Text) + leastTextBytes(item.Comment);
    });
    bytes += leastItemsBytes(project.Status, emptyStatus, [](const TStatusberichtItem &item) {
        return leastTextBytes(item.Suchdienst) + leastTextBytes(item.Details.Fehlermeldung)
               + leastTextBytes(item.Details.URLAnmeldeseite) + leastTextBytes(item.Details.PfadAntwortSeite);
    });
    bytes += leastItemsBytes(project.TextFiles, emptyTextFile, [](const TTextFileItem &item) {
        return leastTextBytes(item.Title) + leastTextBytes(item.FilePath);
    });
    return bytes;
}

// Assigns stream values to typed targets; any value of the wrong kind makes
// the whole file invalid.
struct Assign {
    bool ok = true;
    SharedTexts shared;

    void text(const StreamValue &v, QString &target)
    {
        const auto s = v.toString();
        ok = ok && s.has_value();
        if (s)
            target = *s;
    }
    void sharedText(const StreamValue &v, QString &target)
    {
        text(v, target);
        target = shared.take(target);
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

bool is(QByteArrayView name, const char *expected)
{
    return QLatin1StringView(name).compare(QLatin1StringView(expected), Qt::CaseInsensitive) == 0;
}

// The rest of name after prefix (compared without case), or a null view.
QByteArrayView after(QByteArrayView name, const char *prefix)
{
    const QLatin1StringView p(prefix);
    return QLatin1StringView(name).startsWith(p, Qt::CaseInsensitive) ? name.sliced(p.size()) : QByteArrayView();
}

void readDetail(QByteArrayView name, const StreamValue &v, TProjektDetails &details, Assign &a)
{
    for (const DetailProperty &p : DetailProperties()) {
        if (QLatin1StringView(name).compare(p.name, Qt::CaseInsensitive) != 0)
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
        return;
    }
    a.unknown();
}

// Reads the items of a collection into target, each property through fill.
template<typename Item>
void readItems(ComponentStreamReader &reader, TProjectDataCollection<Item> &target, Assign &a,
               void (*fill)(Assign &, QByteArrayView, const StreamValue &, Item &))
{
    if (!reader.beginCollection()) {
        a.unknown();
        return;
    }
    QByteArrayView name;
    StreamValue v;
    while (a.ok && reader.nextItem()) {
        Item &item = target.Add();
        while (a.ok && reader.nextProperty(name)) {
            if (!reader.readValue(v))
                a.unknown();
            else
                fill(a, name, v, item);
        }
    }
    if (reader.failed())
        a.unknown();
}

void fillAnmeldeStatus(Assign &a, QByteArrayView n, const StreamValue &v, TSDAnmeldeStatusItem &item)
{
    if (is(n, "Text"))
        a.sharedText(v, item.Text);
    else if (is(n, "Date"))
        a.date(v, item.Date);
    else if (is(n, "Number"))
        a.number(v, item.Number);
    else if (is(n, "Code"))
        a.number(v, item.Code);
    else if (is(n, "Comment"))
        a.sharedText(v, item.Comment);
    else
        a.unknown();
}

void fillStatus(Assign &a, QByteArrayView n, const StreamValue &v, TStatusberichtItem &item)
{
    const QByteArrayView detail = after(n, "Details.");
    if (is(n, "Suchdienst"))
        a.sharedText(v, item.Suchdienst);
    else if (is(n, "Date"))
        a.date(v, item.Date);
    else if (is(detail, "Fehlermeldung"))
        a.sharedText(v, item.Details.Fehlermeldung);
    else if (is(detail, "Fehlercode"))
        a.number(v, item.Details.Fehlercode);
    else if (is(detail, "EngineNr"))
        a.number(v, item.Details.EngineNr);
    else if (is(detail, "URLAnmeldeseite"))
        a.sharedText(v, item.Details.URLAnmeldeseite);
    else if (is(detail, "PfadAntwortSeite"))
        a.text(v, item.Details.PfadAntwortSeite);
    else
        a.unknown();
}

void fillTextFile(Assign &a, QByteArrayView n, const StreamValue &v, TTextFileItem &item)
{
    if (is(n, "Title"))
        a.text(v, item.Title);
    else if (is(n, "FilePath"))
        a.text(v, item.FilePath);
    else
        a.unknown();
}

// One project, which must be a component of its class without children.
bool readProject(ComponentStreamReader &reader, TVTProjectData &project, Assign &a)
{
    QString className, componentName;
    if (!reader.beginComponent(className, componentName, kClassName))
        return false;
    QByteArrayView name;
    StreamValue v;
    while (a.ok && reader.nextProperty(name)) {
        if (is(name, "AnmeldeStatus")) {
            readItems(reader, project.AnmeldeStatus, a, fillAnmeldeStatus);
            continue;
        }
        if (is(name, "Status")) {
            readItems(reader, project.Status, a, fillStatus);
            continue;
        }
        if (is(name, "TextFiles")) {
            readItems(reader, project.TextFiles, a, fillTextFile);
            continue;
        }
        if (!reader.readValue(v))
            return false;
        if (const QByteArrayView detail = after(name, "ProjektDetails."); !detail.isNull())
            readDetail(detail, v, project.ProjektDetails, a);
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
        else
            a.unknown();
    }
    return a.ok && !reader.failed() && reader.endComponent();
}

// A file that starts with the signature is a component stream through and
// through: a component cut short or of another class refuses the file.
bool readComponents(const QByteArray &data, Projects &projects)
{
    ComponentStreamReader reader(data);
    Assign a;
    while (!reader.atEnd()) {
        auto project = std::make_unique<TVTProjectData>();
        if (!readProject(reader, *project, a))
            return false;
        projects.push_back(std::move(project));
    }
    return true;
}

// --- format 2: text blocks ---------------------------------------------------

enum class BlockResult { NoBlock, Read, Broken };

// Whether a line of the file starts a text block, seen in its bytes: the
// marker is ASCII in every encoding the text is read in.
bool hasTextBlock(const QByteArray &data)
{
    const QByteArrayView marker("/*** Start");
    const QByteArrayView text = data.startsWith("\xEF\xBB\xBF") ? QByteArrayView(data).sliced(3) : QByteArrayView(data);
    return text.startsWith(marker) || text.indexOf(QByteArray("\n") + marker.toByteArray()) >= 0;
}

// Takes the bytes: once decoded they are let go, as the text takes twice
// their room.
BlockResult readTextBlocks(QByteArray data, Projects &projects)
{
    // Lines are views into the text: a block may be the whole file.
    const QString text = decodeText(std::exchange(data, QByteArray()));
    QList<QStringView> lines = QStringView(text).split(u'\n');
    for (QStringView &line : lines) {
        if (line.endsWith(u'\r'))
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
        const qsizetype last = std::min(end, lines.size() - 1);
        if (!project->LoadFromTextStream(std::span(lines.constData() + i, size_t(last - i + 1))))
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
// the file. Text blocks take the bytes.
bool readProjects(QByteArray &data, Projects &projects, bool *legacy)
{
    *legacy = false;
    if (data.startsWith("TPF0"))
        return readComponents(data, projects);
    if (hasTextBlock(data))
        return readTextBlocks(std::exchange(data, QByteArray()), projects) == BlockResult::Read;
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
    QByteArray data;
    QString why;
    QString message;
    switch (readRegularFile(FileName, MaxFileSize, data, &why)) {
    case FileReadResult::Ok:
        return LoadFromData(std::move(data), error);
    case FileReadResult::Missing:
    case FileReadResult::Failed:
        return failed(why);
    case FileReadResult::NotRegular:
        message = text("NotAFile");
        break;
    case FileReadResult::TooLarge:
        message = tooLarge(QFileInfo(FileName).size(), MaxFileSize);
        break;
    }
    showError(message);
    return failed(message);
}

bool TVTProjectContainer::LoadFromData(QByteArray data, QString *error)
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
    qint64 least = 0;
    for (const auto &project : m_projects)
        least += leastProjectBytes(*project);
    if (least > MaxFileSize)
        return failed(tooLarge(least, MaxFileSize));
    ComponentStreamWriter writer;
    for (const auto &project : m_projects)
        writeProject(writer, *project);
    // Refused before anything is written, so that no file exists that this
    // program could not open again.
    if (writer.data().size() > MaxFileSize)
        return failed(tooLarge(writer.data().size(), MaxFileSize));
    QString why;
    if (!WriteFileAtomically(FileName, writer.data(), &why))
        return failed(why);
    SetChanged(false);
    return true;
}

} // namespace vt
