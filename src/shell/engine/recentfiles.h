#pragma once

#include <QString>
#include <QStringList>

namespace vt {

// The most recently used project files: at most nine, the newest first,
// kept in the INI file "mru" in the program folder.
class TRecentFiles
{
public:
    static constexpr int MaxCount = 9;

    explicit TRecentFiles(QString iniPath = {});

    void Load();
    // On failure *error names the file and the writer's reason.
    bool Save(QString *error = nullptr) const;

    // Puts the file at the top; an entry for the same file moves there.
    void Add(const QString &fileName);
    void Remove(const QString &fileName);
    const QStringList &Items() const { return m_items; }

private:
    QString m_iniPath;
    QStringList m_items;
};

} // namespace vt
