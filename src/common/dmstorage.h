#pragma once

#include "common/stringtable.h"

namespace vt {

// The storage module: the program-wide string table and the language
// dispatcher that every window's string table follows. One instance, created
// first among the program's modules (also in vendrel).
class TdmStorage
{
public:
    static TdmStorage &instance();

    const StringTable &globalTable() const { return m_global; }
    QString text(const QString &id) const { return m_global.text(id); }

    int language() const { return LanguageDispatcher::instance().activeLanguage(); }
    void setLanguage(int language) { LanguageDispatcher::instance().setActiveLanguage(language); }

private:
    TdmStorage();
    StringTable m_global;
};

} // namespace vt
