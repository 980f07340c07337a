/*
 * Keeps a newest-first list of file names in memory and moves it to and from one INI section. Load
 * replaces the list and Save writes it out; Add and Remove change memory only, so their effect
 * outlasts the object only after a Save.
 */
#include "shell/engine/recentfiles.h"

#include "common/inifile.h"

#include <QFileInfo>

namespace vt {

namespace {
const QString kSection = QStringLiteral("THauptformular");

bool sameFile(const QString &a, const QString &b)
{
    // Relative names are resolved against the current folder, so a relative and an absolute
    // spelling of one path can match.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}
} // namespace

TRecentFiles::TRecentFiles(QString iniPath)
    : m_iniPath(std::move(iniPath))
{
}

void TRecentFiles::Load()
{
    m_items.clear();
    IniFile ini(m_iniPath);
    if (!ini.load())
        return;
    const int count = qBound(0, ini.readInteger(kSection, QStringLiteral("FileMenuList.Count"), 0), MaxCount);
    for (int i = 0; i < count; ++i) {
        const QString item = ini.readString(kSection, QStringLiteral("FileMenuList.Item%1").arg(i));
        if (!item.isEmpty() && !m_items.contains(item))
            m_items << item;
    }
}

bool TRecentFiles::Save(QString *error) const
{
    IniFile ini(m_iniPath);
    ini.load();
    // Without this, shrinking from five entries to three would leave Item3 and Item4 behind.
    ini.eraseSection(kSection);
    ini.writeInteger(kSection, QStringLiteral("FileMenuList.Count"), int(m_items.size()));
    for (int i = 0; i < m_items.size(); ++i)
        ini.writeString(kSection, QStringLiteral("FileMenuList.Item%1").arg(i), m_items.at(i));
    return ini.save(error);
}

void TRecentFiles::Add(const QString &fileName)
{
    // Removing first prevents a second entry and stops a re-added file from pushing out the oldest
    // one.
    Remove(fileName);
    m_items.prepend(fileName);
    while (m_items.size() > MaxCount)
        m_items.removeLast();
}

void TRecentFiles::Remove(const QString &fileName)
{
    m_items.removeIf([&](const QString &item) { return sameFile(item, fileName); });
}

} // namespace vt
