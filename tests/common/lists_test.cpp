/*
 * Checks the name lists for countries, web languages and categories, where an id and a language
 * column give a name, and a name and a column give back the id. Two helpers take the lookup
 * function as an argument, so the same checks run on the three lists: one goes through whole sets
 * of ids, the other compares chosen rows with literal texts. The last test ties the interface
 * language numbers to the columns.
 */
#include "common/lists.h"

#include <gtest/gtest.h>

#include <QSet>
#include <functional>

using namespace vt;

namespace {

using NameFn = std::function<QString(int, int)>;

// Every id of the list has a name in every column, and no name occurs twice
// within one column (the choosers map names back to ids).
void expectCompleteAndUnique(const std::vector<int> &ids, const NameFn &name)
{
    for (int column : {ListGerman, ListEnglish, ListFrench}) {
        // The set starts empty for each column, so a name may be the same in several languages, as
        // Marketing is.
        QSet<QString> seen;
        for (int id : ids) {
            const QString n = name(id, column);
            EXPECT_FALSE(n.isEmpty()) << "id " << id << " column " << column;
            EXPECT_FALSE(seen.contains(n)) << n.toStdString() << " twice in column " << column;
            seen.insert(n);
        }
    }
}

// Gives 0 to count - 1, so range(3) is 0, 1, 2. This suits lists numbered from zero without holes;
// categories have gaps and pass CategoryIds() instead.
std::vector<int> range(int count)
{
    std::vector<int> ids(count);
    for (int i = 0; i < count; ++i)
        ids[i] = i;
    return ids;
}

// One expected entry. The texts are decoded as UTF-8 in expectRows(), since names like Österreich
// go beyond ASCII.
struct Row {
    int id;
    const char *german, *english, *french;
};

void expectRows(const std::vector<Row> &rows, const NameFn &name)
{
    for (const Row &r : rows) {
        EXPECT_EQ(name(r.id, ListGerman), QString::fromUtf8(r.german)) << r.id;
        EXPECT_EQ(name(r.id, ListEnglish), QString::fromUtf8(r.english)) << r.id;
        EXPECT_EQ(name(r.id, ListFrench), QString::fromUtf8(r.french)) << r.id;
    }
}

// German dictionary order: umlauts sort as their base letter.
QString germanKey(const QString &s)
{
    // Lower case comes first so that the replacements need only the small umlauts: Ä becomes ä and
    // then a.
    QString k = s.toLower();
    k.replace(QStringLiteral("ä"), QStringLiteral("a"));
    k.replace(QStringLiteral("ö"), QStringLiteral("o"));
    k.replace(QStringLiteral("ü"), QStringLiteral("u"));
    k.replace(QStringLiteral("ß"), QStringLiteral("ss"));
    return k;
}

} // namespace

TEST(Lists, Countries)
{
    expectCompleteAndUnique(range(kCountryCount), CountryName);
    expectRows({{0, "Afghanistan", "Afghanistan", "Afghanistan"},
                {12, "Australien", "Australia", "Australie"},
                {13, "Österreich", "Austria", "Autriche"},
                {25, "Bolivien", "Bolovia", "Bolivie"},
                {51, "Elfenbeinküste", "Cote D'Ivoire", "Côte d'Ivoire"},
                {69, "Faröer-Inseln", "Faroe Islands", "Îles De Féroé"},
                {72, "Frankreich", "France", "France"},
                {73, "France, Metropolitan", "France, Metropolitan", "France métropolitaine"},
                {81, "Deutschland", "Germany", "Allemagne"},
                {165, "Papua-Neuguinea", "Paupa New Guinea", "Papouasie-Nouvelle-Guinée"},
                {177, "St. Kitts und Nevis", "Saint kitts and Nevis", "Saint-Kitts-et-Nevis"},
                {203, "Schweiz", "Switzerland", "Suisse"},
                {221, "Großbritannien", "United Kingdom", "Grande Bretagne"},
                {222, "USA", "United States", "USA"},
                {238, "Zimbabwe", "Zimbabwe", "Zimbabwe"}},
               CountryName);
    // An id outside 0 to kCountryCount - 1 gives an empty name; the count itself is the first id
    // too high.
    EXPECT_TRUE(CountryName(-1, ListEnglish).isEmpty());
    EXPECT_TRUE(CountryName(kCountryCount, ListEnglish).isEmpty());
}

TEST(Lists, WebLanguages)
{
    expectCompleteAndUnique(range(kWebLanguageCount), WebLanguageName);
    expectRows({{0, "Afrikaans", "Afrikaans", "Afrikaans"},
                {5, "Weißrussisch", "Byelorussian", "Biélorusse"},
                {16, "Deutsch", "German", "Allemand"},
                {38, "Sonstige", "Other", "Autre"}},
               WebLanguageName);
    EXPECT_TRUE(WebLanguageName(kWebLanguageCount, ListGerman).isEmpty());
}

TEST(Lists, CategoriesHaveTheirNumbersAndFourGaps)
{
    const std::vector<int> &ids = CategoryIds();
    ASSERT_EQ(int(ids.size()), kCategoryCount);
    // Built by counting up and leaving out the four gaps, so the comparison fixes the order as
    // well as the content. Adding or dropping a category means changing this loop too.
    std::vector<int> expected;
    for (int id = kCategoryFirstId; id <= kCategoryLastId; ++id)
        if (id != 19 && id != 29 && id != 111 && id != 131)
            expected.push_back(id);
    EXPECT_EQ(ids, expected);
    expectCompleteAndUnique(ids, CategoryName);
    expectRows({{1, "Allgemeine Konsumgüter", "General Merchandise", "Marchandise diverse"},
                {18, "Chemische Produkte", "Chemicals", "Produits chimiques"},
                {20, "Computer/Beratung", "Computer/Consulting", "Informatique/Conseil"},
                {56, "Computer/Software/Sprachen", "Localization", "Informatique/Logiciel/Langues"},
                {80, "Frauen", "Woman", "Femmes"},
                {105, "Marketing", "Marketing", "Marketing"},
                {146, "Wissenschaften", "Scientific", "Sciences"}},
               CategoryName);
    // Besides the gaps, 0 and 147 lie one step outside the named ids 1 and 146.
    for (int gap : {0, 19, 29, 111, 131, 147})
        EXPECT_TRUE(CategoryName(gap, ListEnglish).isEmpty()) << gap;
}

TEST(Lists, CategoryIdsFollowTheGermanAlphabet)
{
    const std::vector<int> &ids = CategoryIds();
    // Neighbours must rise strictly, so equal keys fail too. A plain compare of the names would go
    // by code unit, where ä (U+00E4) comes after z (U+007A), hence germanKey(). Ids 20 and 56, for
    // example, give computer/beratung and computer/software/sprachen, in that order.
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_LT(germanKey(CategoryName(ids[i - 1], ListGerman)), germanKey(CategoryName(ids[i], ListGerman)))
            << "ids " << ids[i - 1] << " and " << ids[i];
}

TEST(Lists, IdsByName)
{
    EXPECT_EQ(CountryIdByName(QStringLiteral("Deutschland"), ListGerman), 81);
    EXPECT_EQ(CountryIdByName(QStringLiteral("deutschland"), ListGerman), -1); // exact match only
    // The search stays in the given column: the English name of 81 is Germany, so the German one
    // is not found there.
    EXPECT_EQ(CountryIdByName(QStringLiteral("Deutschland"), ListEnglish), -1);
    EXPECT_EQ(WebLanguageIdByName(QStringLiteral("Autre"), ListFrench), 38);
    // Categories compare upper-cased, also beyond ASCII.
    EXPECT_EQ(CategoryIdByName(QStringLiteral("computer/software/künstliche intelligenz"), ListGerman), 46);
    EXPECT_EQ(CategoryIdByName(QStringLiteral("ÉLECTRONIQUE"), ListFrench), 72);
    EXPECT_EQ(CategoryIdByName(QStringLiteral("Nothing"), ListEnglish), -1);
}

TEST(Lists, ColumnOfInterfaceLanguage)
{
    // Pairs of interface language number and expected column. 0 and 9 have no column of their own
    // and fall back to English.
    const int cases[][2] = {{1, ListEnglish}, {2, ListGerman}, {3, ListFrench}, {0, ListEnglish}, {9, ListEnglish}};
    for (const auto &c : cases)
        EXPECT_EQ(ListColumnForInterface(c[0]), c[1]) << c[0];
    // A column turned into its interface number and back must come out the same. For English 0 or
    // 9 would pass as well, so the exact number is not fixed here.
    for (int column : {ListGerman, ListEnglish, ListFrench})
        EXPECT_EQ(ListColumnForInterface(InterfaceLanguageForColumn(column)), column);
}
