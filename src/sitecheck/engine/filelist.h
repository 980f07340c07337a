#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTemporaryFile;

namespace vt {

// The site's HTML pages with their text, by file name or URL, as the hub hands
// them from tool to tool. Only HTML-like names are kept (see Accepts). The
// texts wait in a private temporary file, not in memory: a large site's pages
// would fill it, and the tools read one page at a time.
class TFileList
{
public:
    TFileList();
    // Windows that keep a list between runs hold it through a TFileListRef,
    // which knows this very object: a copy would not be it.
    TFileList(const TFileList &) = delete;
    TFileList &operator=(const TFileList &) = delete;

    QStringList Extensions; // accepted extensions, compared without case

    // Name's extension runs from its last "."; a name without "." and one
    // whose extension ends with "/" (a folder URL) are accepted too.
    bool Accepts(const QString &Name) const;
    // Adds Name (again, when present) unless it is refused; false when refused.
    bool AddFile(const QString &Name, const QByteArray &Text);
    // Replaces the text of the first entry of that name, else AddFile.
    bool SetFile(const QString &Name, const QByteArray &Text);
    QByteArray FileText(int Index) const;
    QString Name(int Index) const;
    int Count() const { return static_cast<int>(FEntries.size()); }
    int IndexOf(const QString &Name) const;
    void Delete(int Index);
    // Drops every entry whose text is empty, in one pass; the others keep
    // their order.
    void DeleteEmpty();
    void Clear();
    QStringList Names() const;

private:
    struct Entry {
        QString Name;
        qint64 Offset = -1; // in the spool file; -1: the text is in Text
        qint64 Length = 0;
        QByteArray Text;
    };
    friend class TFileListRef;
    void store(Entry &E, const QByteArray &Text);
    void reindex();
    std::shared_ptr<QTemporaryFile> FSpool; // texts, appended
    std::vector<Entry> FEntries;
    QHash<QString, int> FFirst; // first entry of each name
    std::shared_ptr<char> FAlive = std::make_shared<char>(); // expires with the list
};

// A file list that another window owns (the hub's): it reads as null once the
// list is gone, so a window that outlives the owner never reads freed pages.
class TFileListRef
{
public:
    TFileListRef() = default;
    TFileListRef(TFileList *List) // implicit: a list is held where it is handed over
        : FList(List)
        , FAlive(List ? List->FAlive : nullptr)
    {
    }
    TFileList *get() const { return FAlive.expired() ? nullptr : FList; }
    TFileList *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const TFileList *List) const { return get() == List; }

private:
    TFileList *FList = nullptr;
    std::weak_ptr<char> FAlive;
};

} // namespace vt
