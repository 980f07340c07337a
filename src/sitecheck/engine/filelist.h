#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace vt {

// The site's HTML pages with their text, by file name or URL, as the hub hands
// them from tool to tool. Only HTML-like names are kept (see Accepts).
class TFileList
{
public:
    TFileList();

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
    void Clear();
    QStringList Names() const;

private:
    struct Entry {
        QString Name;
        QByteArray Text;
    };
    void reindex();
    std::vector<Entry> FEntries;
    QHash<QString, int> FFirst; // first entry of each name
};

} // namespace vt
