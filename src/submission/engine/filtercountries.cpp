/*
 * Looks up the name and the flag code of a country by its row in a fixed table. Both lookups go
 * through countryAt, which is the one place that checks the row and turns it into an array index.
 * Rows count from 1, columns from 0.
 */
#include "submission/engine/filtercountries.h"

namespace vt {

namespace {

struct FilterCountry {
    // The position in the array is the column number passed to FilterCountryName.
    const char *names[3]; // German, English, French
    const char *code;
};

// The row number is what the database stores, so the order must stay as it is: a country inserted
// in the middle would shift the meaning of each stored number after it. Germany, for example, is
// row 16. The rows run in the order of their codes, followed by the two without a code, 53 and 54.
const FilterCountry kFilterCountries[kFilterCountryCount] = {
    {{"Andorra", "Andorra", "Andorre"}, "AD"},
    {{"Armenien", "Armenia", "Arménie"}, "AM"},
    {{"Antarktis", "Antarctica", "Antarctique"}, "AQ"},
    {{"Argentinien", "Argentina", "Argentine"}, "AR"},
    {{"Österreich", "Austria", "Autriche"}, "AT"},
    {{"Australien", "Australia", "Australie"}, "AU"},
    {{"Belgien", "Belgium", "Belgique"}, "BE"},
    {{"Bulgarien", "Bulgaria", "Bulgarie"}, "BG"},
    {{"Brasilien", "Brazil", "Brésil"}, "BR"},
    {{"Kanada", "Canada", "Canada"}, "CA"},
    {{"Schweiz", "Switzerland", "Suisse"}, "CH"},
    {{"China", "China", "Chine"}, "CN"},
    {{"Kolumbien", "Colombia", "Colombie"}, "CO"},
    {{"Zypern", "Cyprus", "Chypre"}, "CY"},
    {{"Tschechien", "Czech Republic", "République tchèque"}, "CZ"},
    {{"Deutschland", "Germany", "Allemagne"}, "DE"},
    {{"Dänemark", "Denmark", "Danemark"}, "DK"},
    {{"Spanien", "Spain", "Espagne"}, "ES"},
    {{"Finnland", "Finland", "Finlande"}, "FI"},
    {{"Frankreich", "France", "France"}, "FR"},
    {{"Griechenland", "Greece", "Grèce"}, "GR"},
    {{"Ungarn", "Hungary", "Hongrie"}, "HU"},
    {{"Irland", "Ireland", "Irlande"}, "IE"},
    {{"Israel", "Israel", "Israël"}, "IL"},
    {{"Indien", "India", "Inde"}, "IN"},
    {{"Iran", "Iran", "Iran"}, "IR"},
    {{"Island", "Iceland", "Islande"}, "IS"},
    {{"Italien", "Italy", "Italie"}, "IT"},
    {{"Japan", "Japan", "Japon"}, "JP"},
    {{"Libanon", "Lebanon", "Liban"}, "LB"},
    {{"Luxemburg", "Luxembourg", "Luxembourg"}, "LU"},
    {{"Monaco", "Monaco", "Monaco"}, "MC"},
    {{"Mauritius", "Mauritius", "Maurice"}, "MU"},
    {{"Mexiko", "Mexico", "Mexique"}, "MX"},
    {{"Niederlande", "Netherlands", "Pays-Bas"}, "NL"},
    {{"Norwegen", "Norway", "Norvège"}, "NO"},
    {{"Neuseeland", "New Zealand", "Nouvelle-Zélande"}, "NZ"},
    {{"Panama", "Panama", "Panama"}, "PA"},
    {{"Peru", "Peru", "Pérou"}, "PE"},
    {{"Polen", "Poland", "Pologne"}, "PL"},
    {{"Portugal", "Portugal", "Portugal"}, "PT"},
    {{"Rumänien", "Romania", "Roumanie"}, "RO"},
    {{"Russland", "Russia", "Russie"}, "RU"},
    {{"Schweden", "Sweden", "Suède"}, "SE"},
    {{"Singapur", "Singapore", "Singapour"}, "SG"},
    {{"Slowenien", "Slovenia", "Slovénie"}, "SI"},
    {{"Türkei", "Turkey", "Turquie"}, "TR"},
    {{"Großbritannien", "UK", "Royaume-Uni"}, "UK"},
    {{"USA", "USA", "États-Unis"}, "US"},
    {{"Uruguay", "Uruguay", "Uruguay"}, "UY"},
    {{"Venezuela", "Venezuela", "Venezuela"}, "VE"},
    {{"Südafrika", "South Africa", "Afrique du Sud"}, "ZA"},
    {{"Andere", "Other", "Autre"}, ""},
    {{"Unbekannt", "Not known", "Inconnu"}, ""},
};

// Row 1 gives index 0 and row 54 index 53; a row outside that range, such as 0, gives null, which
// both callers turn into an empty string.
const FilterCountry *countryAt(int row)
{
    return row >= 1 && row <= kFilterCountryCount ? &kFilterCountries[row - 1] : nullptr;
}

} // namespace

QString FilterCountryName(int row, int column)
{
    const FilterCountry *country = countryAt(row);
    if (!country)
        return {};
    // A column outside 0..2 falls back to the English name. The names hold umlauts and accents, so
    // they are read as UTF-8.
    return QString::fromUtf8(country->names[column >= 0 && column <= 2 ? column : 1]);
}

QString FilterCountryCode(int row)
{
    const FilterCountry *country = countryAt(row);
    // The codes are plain ASCII, so Latin-1 is enough here.
    return country ? QString::fromLatin1(country->code) : QString();
}

} // namespace vt
