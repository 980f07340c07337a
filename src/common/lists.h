#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vt {

// The program's three numbered lists: countries (ids 0..238), website
// languages (ids 0..38) and categories (ids 1..146 with four unused numbers).
// The numbers are stored in project files and in the search-service database,
// so they never change. Each list holds its names in three columns.
enum ListColumn : int { ListGerman = 0, ListEnglish = 1, ListFrench = 2 };

inline constexpr int kCountryCount = 239;
inline constexpr int kWebLanguageCount = 39;
inline constexpr int kCategoryFirstId = 1;
inline constexpr int kCategoryLastId = 146;
inline constexpr int kCategoryCount = 142;

// The column that shows names in an interface language (1 English, 2 German,
// 3 French); any other value gives the English column.
int ListColumnForInterface(int uiLanguage);
// The interface language whose texts match a column (the inverse of the above).
int InterfaceLanguageForColumn(int column);

// Names are empty for an id that the list does not hold. A column outside
// 0..2 reads the English names.
QString CountryName(int id, int column);
QString WebLanguageName(int id, int column);
QString CategoryName(int id, int column);

// The first id (in id order) whose name in the column equals name exactly;
// -1 when none does.
int CountryIdByName(const QString &name, int column);
int WebLanguageIdByName(const QString &name, int column);
// Category names are compared upper-cased, as the category picker does.
int CategoryIdByName(const QString &name, int column);

// Sorts names as a sorted list of that column shows them: in the column's
// language, without regard to case.
void SortListNames(QStringList &names, int column);

// The 142 category ids in ascending order.
const std::vector<int> &CategoryIds();

} // namespace vt
