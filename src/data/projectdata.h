#pragma once

#include "data/projektdetails.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <span>
#include <vector>

class QTextStream;

namespace vt {

// A list of items that owns them; references returned by Add and GetItem stay
// valid until the item is deleted or the list cleared. Copies are deep.
template<typename Item>
class TProjectDataCollection
{
public:
    TProjectDataCollection() = default;
    TProjectDataCollection(const TProjectDataCollection &other) { *this = other; }
    TProjectDataCollection(TProjectDataCollection &&) noexcept = default;
    TProjectDataCollection &operator=(TProjectDataCollection &&) noexcept = default;
    TProjectDataCollection &operator=(const TProjectDataCollection &other)
    {
        if (this == &other)
            return *this;
        std::vector<std::unique_ptr<Item>> copy;
        for (const auto &item : other.m_items)
            copy.push_back(std::make_unique<Item>(*item));
        m_items = std::move(copy);
        return *this;
    }

    // Appends a new item and returns it.
    Item &Add() { return *m_items.emplace_back(std::make_unique<Item>()); }
    Item &Add(const Item &item) { return *m_items.emplace_back(std::make_unique<Item>(item)); }
    // index from 0 to Count() - 1.
    Item &GetItem(int index) { return *m_items.at(size_t(index)); }
    const Item &GetItem(int index) const { return *m_items.at(size_t(index)); }
    int Count() const { return int(m_items.size()); }
    void Delete(int index) { m_items.erase(m_items.begin() + index); }
    void Clear() { m_items.clear(); }

    bool operator==(const TProjectDataCollection &other) const
    {
        if (m_items.size() != other.m_items.size())
            return false;
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (!(*m_items[i] == *other.m_items[i]))
                return false;
        }
        return true;
    }

private:
    std::vector<std::unique_ptr<Item>> m_items;
};

// The last submission to one service. An invalid Date means none.
struct TSDAnmeldeStatusItem {
    QString Text;     // name of the service
    QDateTime Date;
    int Number = 0;   // the service's Nr
    int Code = 0;
    QString Comment;
    bool operator==(const TSDAnmeldeStatusItem &) const = default;
};
class TSDAnmeldeStatus : public TProjectDataCollection<TSDAnmeldeStatusItem>
{
};

struct TStatusberichtDetails {
    QString Fehlermeldung;    // reason text of the reply, "Time out expired" or a localised text
    int Fehlercode = 0;       // HTTP status; 0 manual submission; -1 time-out or unusable service
    int EngineNr = 0;         // the service's Nr
    QString URLAnmeldeseite;  // the service's submission page
    QString PfadAntwortSeite; // the saved reply page, empty when none
    bool operator==(const TStatusberichtDetails &) const = default;
};

// One status entry: a submission to one service.
struct TStatusberichtItem {
    QString Suchdienst;
    QDateTime Date;
    TStatusberichtDetails Details;
    bool operator==(const TStatusberichtItem &) const = default;
};
class TStatusbericht : public TProjectDataCollection<TStatusberichtItem>
{
};

struct TTextFileItem {
    QString Title;
    QString FilePath;
    bool operator==(const TTextFileItem &) const = default;
};
class TTextFiles : public TProjectDataCollection<TTextFileItem>
{
};

// One project: a website, its submission dates and status, its text files.
class TVTProjectData
{
public:
    bool Geaendert = false; // changed since loaded or saved
    bool URLFehler = false; // the last test of the website's URL failed
    QString ProjectName;
    QString ProjectDescription;
    int Tag = 0;
    TProjektDetails ProjektDetails;
    TSDAnmeldeStatus AnmeldeStatus;
    TStatusbericht Status;
    TTextFiles TextFiles;

    // The text-block form: a start line, one "Prefix.Property=value" line
    // per value and an end line.
    void SaveToTextStream(QTextStream &stream) const;
    // Reads the block that the lines hold (from its start line up to its end
    // line; keys are looked up in these lines only). False with *error set
    // when a value cannot be converted or a count exceeds the block.
    bool LoadFromTextStream(std::span<const QStringView> lines, QString *error = nullptr);

    bool operator==(const TVTProjectData &) const = default;
};

// The projects of one project file ("*.sit").
class TVTProjectContainer
{
public:
    QString FileName;
    // The largest file Save writes and Load reads. A save that would be
    // bigger is refused before anything is written, so every file this
    // program writes opens again; a bigger file is refused unread. A load
    // peaks at two to four times the file's size (a status report of about
    // a million entries fits), so this stays well inside a desktop's memory.
    static constexpr qint64 kDefaultMaxFileSize = qint64(256) << 20;
    qint64 MaxFileSize = kDefaultMaxFileSize;

    // Appends the project (a new one when null), clears its Geaendert and
    // returns it.
    TVTProjectData &Add(std::unique_ptr<TVTProjectData> project = nullptr);
    void Clear();
    int Count() const { return int(m_projects.size()); }
    TVTProjectData &GetItem(int index) { return *m_projects.at(size_t(index)); }
    const TVTProjectData &GetItem(int index) const { return *m_projects.at(size_t(index)); }

    // Reads FileName as a component stream, as text blocks or as a legacy
    // record, in this order. On success the list holds the file's projects.
    // On failure the list is left as it was and false is returned with
    // *error set: for an empty FileName or an unreadable file without a
    // message; for a file of no known format after showing the "invalid
    // format" message; for a file over MaxFileSize, or one that is no regular
    // file (a device, a pipe), after showing a message that says so. Only
    // regular files are opened, and no more than MaxFileSize bytes read.
    bool Load(QString *error = nullptr);
    // The same on the bytes of a file already read (FileName is not used).
    bool LoadFromData(QByteArray data, QString *error = nullptr);
    // Writes every project to FileName as a component stream (atomically),
    // then clears the changed flags. False with *error set when FileName is
    // empty, the projects would make a file over MaxFileSize, or the file
    // cannot be written; the old file and the flags stay.
    bool Save(QString *error = nullptr);

    void SetChanged(bool value);
    bool Changed() const { return m_changed; }
    bool AnyChanged() const;

private:
    std::vector<std::unique_ptr<TVTProjectData>> m_projects;
    bool m_changed = false;
};

// Turns every blank into "_" (the prefix of the text-block keys).
QString SpacesToUnderscores(const QString &text);

// The submissions of this run of the program; created and owned by the main
// window, null before it exists.
extern TStatusbericht *RunStatusReport;

} // namespace vt
