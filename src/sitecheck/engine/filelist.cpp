#include "sitecheck/engine/filelist.h"

namespace vt {

TFileList::TFileList()
    : Extensions{QStringLiteral(".html"), QStringLiteral(".htm"), QStringLiteral(".shtml"), QStringLiteral(".asp")}
{
}

bool TFileList::Accepts(const QString &Name) const
{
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
    FEntries.push_back({Name, Text});
    FFirst.insert(Name, FFirst.value(Name, Count() - 1));
    return true;
}

bool TFileList::SetFile(const QString &Name, const QByteArray &Text)
{
    const int index = IndexOf(Name);
    if (index < 0)
        return AddFile(Name, Text);
    FEntries[index].Text = Text;
    return true;
}

QByteArray TFileList::FileText(int Index) const
{
    return Index >= 0 && Index < Count() ? FEntries[Index].Text : QByteArray();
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

void TFileList::Clear()
{
    FEntries.clear();
    FFirst.clear();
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
    for (int i = Count() - 1; i >= 0; --i)
        FFirst.insert(FEntries[i].Name, i);
}

} // namespace vt
