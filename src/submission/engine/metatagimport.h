#pragma once

#include <QString>

namespace vt {

class TProjektDetails;

// What the META-tag page takes from a project's website record. Empty texts
// and negative numbers mean "no value".
struct TDetailsMetaValues {
    QString Author;      // the webmaster's name
    QString Publisher;   // the company
    QString Copyright;   // the company
    int Category = 0;    // category number 1..146, 0 none
    QString Keywords;
    QString Description;
    int PageType = -1;   // item of the page-type list
    bool Any() const;
};
TDetailsMetaValues MetaValuesFromDetails(const TProjektDetails &details);

// The item of the page-type list that means a site type (a position in the
// canonical site-type list); -1 for none. The two lists are ordered
// differently, so the position alone would pick the wrong type.
int PageTypeOfSiteType(int siteType);

// The import source chosen last (0 current details, 1 details file, 2 local
// HTML document, 3 online URL), kept in "imppos.ini". A missing file gives
// 2; a stored value out of range is clamped.
constexpr int kImportSourceCount = 4;
int ReadImportSourceChoice(const QString &iniPath);
// The choice parsed from the text of that file.
int ImportSourceChoiceFromText(const QString &iniText);
bool WriteImportSourceChoice(const QString &iniPath, int choice);

} // namespace vt
