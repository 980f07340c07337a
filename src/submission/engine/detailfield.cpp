/*
 * Maps a code of the details check to the group and input control where that field is edited, by
 * direct lookup in a constant table.
 */
#include "submission/engine/detailfield.h"

#include <iterator>

namespace vt {

namespace {

// The position in the table is the code, so inserting or reordering rows changes the meaning of
// every code behind them. Groups are not contiguous: code 13 belongs to group 2 between rows of
// group 4.
constexpr DetailFieldTarget kFields[] = {
    {2, "FirstNameEdit"},           // 0
    {2, "LastNameEdit"},            // 1
    {1, "TitleEdit"},               // 2
    {1, "URLEdit"},                 // 3
    {1, "DescriptionMemo"},         // 4
    {1, "DescriptionShortEdit"},    // 5
    {3, "NameVornameWebMasterEdit"}, // 6
    {3, "WebmasterEmailEdit"},      // 7
    {4, "CompanyEdit"},             // 8
    {4, "emailEdit"},               // 9
    {4, "AddressEdit"},             // 10
    {4, "PostcodeEdit"},            // 11
    {4, "CityEdit"},                // 12
    {2, "title_personEdit"},        // 13
    {4, "mobileEdit"},              // 14
    {4, "tollfreeEdit"},            // 15
    {4, "FaxEdit"},                 // 16
    {4, "phoneEdit"},               // 17
    {4, "productsEdit"},            // 18
    {4, "StateEdit"},               // 19
    {3, "passwordedit"},            // 20
    {2, "ageEdit"},                 // 21
    {1, "KeywordsMemo"},            // 22
    {1, "LanguageCombo"},           // 23
    {1, "webtypeCombo"},            // 24
    {1, "KategorienCombo"},         // 25
    {4, "countryCombo"},            // 26
    {2, "GreetingCombo"},           // 27
};

} // namespace

std::optional<DetailFieldTarget> DetailFieldOf(int code)
{
    // The limit follows the table size: with 28 rows, 27 is the last valid code and 28 gives
    // nothing.
    if (code < 0 || code >= int(std::size(kFields)))
        return std::nullopt;
    return kFields[code];
}

} // namespace vt
