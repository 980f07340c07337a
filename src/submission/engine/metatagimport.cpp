/*
 * Turns a project's website record into META values and keeps the import source chosen last in an
 * ini file. MetaValuesFromDetails fills the values and has PageTypeOfSiteType translate the site
 * type. Both readers of the choice go through choiceOf, so a choice from a path and one from text
 * obey the same default and range.
 */
#include "submission/engine/metatagimport.h"

#include "common/inifile.h"
#include "data/projektdetails.h"

#include <algorithm>
#include <array>

namespace vt {

namespace {

const QString kSection = QStringLiteral("TfrmMetaTagsImportieren");
const QString kKey = QStringLiteral("rdGrpAuswahl.ItemIndex");
constexpr int kDefaultChoice = 2;

int choiceOf(const IniFile &ini)
{
    // Clamping keeps the result a valid source index: a stored 9 gives 3, a stored -1 gives 0.
    return std::clamp(ini.readInteger(kSection, kKey, kDefaultChoice), 0, kImportSourceCount - 1);
}

} // namespace

bool TDetailsMetaValues::Any() const
{
    // Category counts from 1 and PageType from 0, so 0 means unset for the one and a real item for
    // the other.
    return !Author.isEmpty() || !Publisher.isEmpty() || !Copyright.isEmpty() || Category > 0 || !Keywords.isEmpty()
           || !Description.isEmpty() || PageType >= 0;
}

TDetailsMetaValues MetaValuesFromDetails(const TProjektDetails &details)
{
    TDetailsMetaValues v;
    v.Author = details.FirstLastNameWebMaster();
    v.Publisher = details.Company();
    v.Copyright = details.Company();
    // A position counted from 0 becomes a number counted from 1; a negative position leaves the
    // default 0.
    if (details.Category() >= 0)
        v.Category = details.Category() + 1;
    v.Keywords = details.AKeywords();
    v.Description = details.DescriptionLong();
    v.PageType = PageTypeOfSiteType(details.webtype());
    return v;
}

int PageTypeOfSiteType(int siteType)
{
    // Site types: education, commercial, government, non-profit, private
    // homepage. Page types: 0 educational, 1 commercial, 2 non-profit,
    // 3 private homepage, 4 government/authorities, ...
    static constexpr std::array<int, 5> map = {0, 1, 4, 2, 3};
    // Site type 2 gives page type 4; -1 and 5 both give -1.
    return siteType >= 0 && siteType < int(map.size()) ? map[size_t(siteType)] : -1;
}

int ReadImportSourceChoice(const QString &iniPath)
{
    IniFile ini(iniPath);
    ini.load();
    return choiceOf(ini);
}

int ImportSourceChoiceFromText(const QString &iniText)
{
    IniFile ini;
    ini.loadFromText(iniText);
    return choiceOf(ini);
}

bool WriteImportSourceChoice(const QString &iniPath, int choice)
{
    IniFile ini(iniPath);
    ini.load();
    ini.writeInteger(kSection, kKey, std::clamp(choice, 0, kImportSourceCount - 1));
    return ini.save();
}

} // namespace vt
