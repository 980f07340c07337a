/*
 * Keeps a list of pages whose texts are appended to one temporary file, while names, offsets and
 * lengths stay in memory. AddFile and SetFile both write through store, and FileText reads a text
 * back by its offset and length. A hash gives the first entry of each name, so anything that
 * shifts positions must rebuild it. Replaced or deleted texts leave their bytes in the spool until
 * Clear drops the file.
 */
#include "sitecheck/engine/filelist.h"

#include <QDir>
#include <QTemporaryFile>

#include <algorithm>

namespace vt {

TFileList::TFileList()
    : Extensions{QStringLiteral(".html"), QStringLiteral(".htm"), QStringLiteral(".shtml"), QStringLiteral(".asp")}
{
}

bool TFileList::Accepts(const QString &Name) const
{
    // "v1.2/docs/" yields the extension ".2/docs/", which passes because of its final slash.
    const qsizetype dot = Name.lastIndexOf(u'.');
    if (dot < 0)
        return true;
    const QString ext = Name.mid(dot);
    return ext.endsWith(u'/') || Extensions.contains(ext, Qt::CaseInsensitive);
}

bool TFileList::AddFile(const QString &Name, const QByteArray &Text)
{
    if (!Accepts(Name))
        return false;
    Entry e;
    e.Name = Name;
    store(e, Text);
    FEntries.push_back(std::move(e));
    // The new entry is already in the list, so Count() - 1 is its index. A name that is present
    // keeps its older index: adding the name of entry 0 again as entry 3 still maps it to 0.
    FFirst.insert(Name, FFirst.value(Name, Count() - 1));
    return true;
}

bool TFileList::SetFile(const QString &Name, const QByteArray &Text)
{
    const int index = IndexOf(Name);
    if (index < 0)
        return AddFile(Name, Text);
    store(FEntries[index], Text);
    return true;
}

void TFileList::store(Entry &E, const QByteArray &Text)
{
    E.Text.clear();
    E.Offset = -1;
    E.Length = Text.size();
    if (!FSpool) {
        auto spool = std::make_shared<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/veltrane-pages-XXXXXX"));
        if (spool->open())
            FSpool = std::move(spool);
    }
    // Without room on the disk the text stays in memory.
    const qint64 end = FSpool ? FSpool->size() : -1;
    if (FSpool && FSpool->seek(end) && FSpool->write(Text) == Text.size()) {
        E.Offset = end;
        return;
    }
    E.Text = Text;
}

QByteArray TFileList::FileText(int Index) const
{
    if (Index < 0 || Index >= Count())
        return {};
    const Entry &e = FEntries[Index];
    // An empty text needs no read, and one that never reached the spool is held in the entry
    // itself.
    if (e.Offset < 0 || e.Length == 0)
        return e.Text;
    if (!FSpool->seek(e.Offset))
        return {};
    return FSpool->read(e.Length);
}

QString TFileList::Name(int Index) const
{
    return Index >= 0 && Index < Count() ? FEntries[Index].Name : QString();
}

int TFileList::IndexOf(const QString &Name) const
{
    return FFirst.value(Name, -1);
}

void TFileList::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    FEntries.erase(FEntries.begin() + Index);
    reindex();
}

void TFileList::DeleteEmpty()
{
    const auto empty = [](const Entry &e) { return e.Length == 0; };
    FEntries.erase(std::remove_if(FEntries.begin(), FEntries.end(), empty), FEntries.end());
    reindex();
}

void TFileList::Clear()
{
    FEntries.clear();
    FFirst.clear();
    FSpool.reset();
}

QStringList TFileList::Names() const
{
    QStringList names;
    for (const Entry &e : FEntries)
        names.append(e.Name);
    return names;
}

void TFileList::reindex()
{
    FFirst.clear();
    // Walking backwards lets the lowest index of a repeated name overwrite the later ones.
    for (int i = Count() - 1; i >= 0; --i)
        FFirst.insert(FEntries[i].Name, i);
}

} // namespace vt
