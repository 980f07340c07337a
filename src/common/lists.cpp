/*
 * Turns numeric ids for countries, web page languages and categories into names in German, English
 * or French, and turns names back into ids. The texts sit in three constant tables: for countries
 * and web languages the row position is the id, while category rows carry an id of their own. The
 * name functions read text through nameAt, which replaces an unknown column with English, and they
 * give a null string for an id that has no row. The reverse lookups scan a table from the top and
 * give -1 when nothing matches, so the same column must be used in both directions. Two further
 * functions convert between interface language numbers and columns, and SortListNames orders names
 * by the rules of the column's language. Nothing here changes after it is set up, so the calls
 * need no particular order.
 */
#include "common/lists.h"

#include <QCollator>
#include <algorithm>
#include <array>

namespace vt {

namespace {

// Columns in the order of ListColumn: German, English, French.
struct Names {
    // Indexed directly by a column number, so ListGerman, ListEnglish and ListFrench have to stay
    // 0, 1 and 2 in that order. The pointers refer to string literals, which live as long as the
    // program. The bytes are later decoded as UTF-8, so this source must be saved and compiled as
    // UTF-8, or names such as "Österreich" come out garbled. The double braces in the rows below
    // are one pair for the struct and one for this array.
    const char *text[3];
};

// Rows in English alphabetical order; the id is the row index.
const Names kCountries[kCountryCount] = {
    {{"Afghanistan", "Afghanistan", "Afghanistan"}},
    {{"Albanien", "Albania", "Albanie"}},
    {{"Algerien", "Algeria", "Algérie"}},
    {{"Amerikanisch-Samoa", "American Samoa", "Samoa américaines"}},
    {{"Andorra", "Andorra", "Andorre"}},
    {{"Angola", "Angola", "Angola"}},
    {{"Anguilla", "Anguilla", "Anguilla"}},
    {{"Antarktis", "Antarctica", "Antarctique"}},
    {{"Antigua und Barbuda", "Antigua and Barbuda", "Antigua-et-Barbuda"}},
    {{"Argentinien", "Argentina", "Argentine"}},
    {{"Armenien", "Armenia", "Arménie"}},
    {{"Aruba", "Aruba", "Aruba"}},
    {{"Australien", "Australia", "Australie"}},
    {{"Österreich", "Austria", "Autriche"}},
    {{"Aserbaidschan", "Azerbaijan", "Azerbaïdjan"}},
    {{"Bahamas", "Bahamas", "Bahamas"}},
    {{"Bahrain", "Bahrain", "Bahreïn"}},
    {{"Bangladesch", "Bangladesh", "Bangladesh"}},
    {{"Barbados", "Barbados", "Barbade"}},
    {{"Weißrussland", "Belarus", "Biélorussie"}},
    {{"Belgien", "Belgium", "Belgique"}},
    {{"Belize", "Belize", "Belize"}},
    {{"Benin", "Benin", "Bénin"}},
    {{"Bermuda", "Bermuda", "Bermudes"}},
    {{"Bhutan", "Bhutan", "Bhoutan"}},
    {{"Bolivien", "Bolovia", "Bolivie"}},
    {{"Bosnien und Herzegowina", "Bosnia and Herzegowina", "Bosnie-Herzégovine"}},
    {{"Botsuana", "Botswana", "Botswana"}},
    {{"Bouvetinsel", "Bouvet Island", "Île Bouvet"}},
    {{"Brasilien", "Brazil", "Brésil"}},
    {{"Britisches Territorium im Indischen Ozean", "British Indian Ocean Territory",
      "Territoire britannique de l'océan Indien"}},
    {{"Brunei Darussalam", "Brunei Darussalam", "Brunéi Darussalam"}},
    {{"Bulgarien", "Bulgaria", "Bulgarie"}},
    {{"Burkina Faso", "Burkina Faso", "Burkina Faso"}},
    {{"Burundi", "Burundi", "Burundi"}},
    {{"Kambodscha", "Cambodia", "Cambodge"}},
    {{"Kamerun", "Cameroon", "Cameroun"}},
    {{"Kanada", "Canada", "Canada"}},
    {{"Kap Verde", "Cape Verde", "Cap-Vert"}},
    {{"Kaimaninseln", "Cayman Islands", "Îles Caïmans"}},
    {{"Zentralafrikanische Republik", "Central African Republic", "République centrafricaine"}},
    {{"Tschad", "Chad", "Tchad"}},
    {{"Chile", "Chile", "Chili"}},
    {{"China", "China", "Chine"}},
    {{"Weihnachtsinsel", "Christmas Island", "Île Christmas"}},
    {{"Kokosinseln (Keeling)", "Cocos (Keeling) Islands", "Îles Cocos (Keeling)"}},
    {{"Kolumbien", "Colombia", "Colombie"}},
    {{"Komoren", "Comoros", "Comores"}},
    {{"Kongo", "Congo", "Congo"}},
    {{"Cookinseln", "Cook Islands", "Îles Cook"}},
    {{"Costa Rica", "Costa Rica", "Costa Rica"}},
    {{"Elfenbeinküste", "Cote D'Ivoire", "Côte d'Ivoire"}},
    {{"Kroatien (Hrvatska)", "Croatia (Hrvatska)", "Croatie (Hrvatska)"}},
    {{"Kuba", "Cuba", "Cuba"}},
    {{"Zypern", "Cyprus", "Chypre"}},
    {{"Tschechische Republik", "Czech Republic", "République tchèque"}},
    {{"Dänemark", "Denmark", "Danemark"}},
    {{"Dschibuti", "Djibouti", "Djibouti"}},
    {{"Dominica", "Dominica", "Dominique"}},
    {{"Dominikanische Republik", "Dominican Republic", "République dominicaine"}},
    {{"Osttimor", "East Timor", "Timor oriental"}},
    {{"Ecuador", "Ecuador", "Équateur"}},
    {{"Ägypten", "Egypt", "Égypte"}},
    {{"El Salvador", "El Salvador", "Salvador"}},
    {{"Äquatorialguinea", "Equatorial Guinea", "Guinée équatoriale"}},
    {{"Eritrea", "Eritrea", "Érythrée"}},
    {{"Estland", "Estonia", "Estonie"}},
    {{"Äthiopien", "Ethiopia", "Éthiopie"}},
    {{"Falklandinseln (Malwinen)", "Falkland Islands (Malvinas)", "Îles Malouines (Falkland)"}},
    {{"Faröer-Inseln", "Faroe Islands", "Îles De Féroé"}},
    {{"Fidschi", "Fiji", "Fidji"}},
    {{"Finnland", "Finland", "Finlande"}},
    {{"Frankreich", "France", "France"}},
    {{"France, Metropolitan", "France, Metropolitan", "France métropolitaine"}},
    {{"Französisch-Guayana", "French Guiana", "Guyane française"}},
    {{"Französisch-Polynesien", "French Polynesia", "Polynésie française"}},
    {{"Französische Süd- und Antarktisgebiete", "French Southern Territories", "Terres australes françaises"}},
    {{"Mazedonien", "FYROM", "Macédoine"}},
    {{"Gabun", "Gabon", "Gabon"}},
    {{"Gambia", "Gambia", "Gambie"}},
    {{"Georgien", "Georgia", "Géorgie"}},
    {{"Deutschland", "Germany", "Allemagne"}},
    {{"Ghana", "Ghana", "Ghana"}},
    {{"Gibraltar", "Gibraltar", "Gibraltar"}},
    {{"Griechenland", "Greece", "Grèce"}},
    {{"Grönland", "Greenland", "Groenland"}},
    {{"Grenada", "Grenada", "Grenade"}},
    {{"Guadeloupe", "Guadeloupe", "Guadeloupe"}},
    {{"Guam", "Guam", "Guam"}},
    {{"Guatemala", "Guatemala", "Guatemala"}},
    {{"Guinea", "Guinea", "Guinée"}},
    {{"Guinea-Bissau", "Guinea-Bissau", "Guinée-Bissau"}},
    {{"Guyana", "Guyana", "Guyana"}},
    {{"Haiti", "Haiti", "Haïti"}},
    {{"Heard und McDonaldinseln", "Heard and McDonald Islands", "Îles Heard-et-MacDonald"}},
    {{"Honduras", "Honduras", "Honduras"}},
    {{"Hongkong", "Hong Kong", "Hong Kong"}},
    {{"Ungarn", "Hungary", "Hongrie"}},
    {{"Island", "Iceland", "Islande"}},
    {{"Indien", "India", "Inde"}},
    {{"Indonesien", "Indonesia", "Indonésie"}},
    {{"Iran", "Iran", "Iran"}},
    {{"Irak", "Iraq", "Irak"}},
    {{"Irland", "Ireland", "Irlande"}},
    {{"Israel", "Israel", "Israël"}},
    {{"Italien", "Italy", "Italie"}},
    {{"Jamaika", "Jamaica", "Jamaïque"}},
    {{"Japan", "Japan", "Japon"}},
    {{"Jordanien", "Jordan", "Jordanie"}},
    {{"Kasachstan", "Kazakhstan", "Kazakhstan"}},
    {{"Kenia", "Kenya", "Kenya"}},
    {{"Kiribati", "Kiribati", "Kiribati"}},
    {{"Korea, Demokratische Volksrepublik", "Korea, Democratic People's Republic of",
      "Corée, République populaire démocratique de"}},
    {{"Korea, Republik", "Korea, Republic of", "Corée, République de"}},
    {{"Kuwait", "Kuwait", "Koweït"}},
    {{"Kirgisistan", "Kyrgyzstan", "Kirghizistan"}},
    {{"Laos", "Lao People's Democratic Republic", "Laos"}},
    {{"Lettland", "Latvia", "Lettonie"}},
    {{"Libanon", "Lebanon", "Liban"}},
    {{"Lesotho", "Lesotho", "Lesotho"}},
    {{"Liberia", "Liberia", "Libéria"}},
    {{"Libyen", "Libya", "Libye"}},
    {{"Liechtenstein", "Liechtenstein", "Liechtenstein"}},
    {{"Litauen", "Lithuania", "Lituanie"}},
    {{"Luxemburg", "Luxembourg", "Luxembourg"}},
    {{"Macau", "Macau", "Macao"}},
    {{"Madagaskar", "Madagascar", "Madagascar"}},
    {{"Malawi", "Malawi", "Malawi"}},
    {{"Malaysia", "Malaysia", "Malaisie"}},
    {{"Malediven", "Maldives", "Maldives"}},
    {{"Mali", "Mali", "Mali"}},
    {{"Malta", "Malta", "Malte"}},
    {{"Marshallinseln", "Marshall Islands", "Îles Marshall"}},
    {{"Martinique", "Martinique", "Martinique"}},
    {{"Mauretanien", "Mauritania", "Mauritanie"}},
    {{"Mauritius", "Mauritius", "Maurice"}},
    {{"Mayotte", "Mayotte", "Mayotte"}},
    {{"Mexiko", "Mexico", "Mexique"}},
    {{"Mikronesien", "Micronesia", "Micronésie"}},
    {{"Moldawien", "Moldova", "Moldavie"}},
    {{"Monaco", "Monaco", "Monaco"}},
    {{"Mongolei", "Mongolia", "Mongolie"}},
    {{"Montserrat", "Montserrat", "Montserrat"}},
    {{"Marokko", "Morocco", "Maroc"}},
    {{"Mosambik", "Mozambique", "Mozambique"}},
    {{"Myanmar", "Myanmar", "Myanmar"}},
    {{"Namibia", "Namibia", "Namibie"}},
    {{"Nauru", "Nauru", "Nauru"}},
    {{"Nepal", "Nepal", "Népal"}},
    {{"Niederlande", "Netherlands", "Pays-Bas"}},
    {{"Niederländische Antillen", "Netherlands Antilles", "Antilles néerlandaises"}},
    {{"Neukaledonien", "New Caledonia", "Nouvelle-Calédonie"}},
    {{"Neuseeland", "New Zealand", "Nouvelle-Zélande"}},
    {{"Nicaragua", "Nicaragua", "Nicaragua"}},
    {{"Niger", "Niger", "Niger"}},
    {{"Nigeria", "Nigeria", "Nigéria"}},
    {{"Niue", "Niue", "Niue"}},
    {{"Norfolkinsel", "Norfolk Island", "Île Norfolk"}},
    {{"Nördliche Marianen", "Northern Mariana Islands", "Îles Mariannes du Nord"}},
    {{"Norwegen", "Norway", "Norvège"}},
    {{"Oman", "Oman", "Oman"}},
    {{"Pakistan", "Pakistan", "Pakistan"}},
    {{"Palau", "Palau", "Palaos"}},
    {{"Panama", "Panama", "Panama"}},
    {{"Paraguay", "Paraguay", "Paraguay"}},
    {{"Papua-Neuguinea", "Paupa New Guinea", "Papouasie-Nouvelle-Guinée"}},
    {{"Peru", "Peru", "Pérou"}},
    {{"Philippinen", "Philippines", "Philippines"}},
    {{"Pitcairninseln", "Pitcairn", "Pitcairn"}},
    {{"Polen", "Poland", "Pologne"}},
    {{"Portugal", "Portugal", "Portugal"}},
    {{"Puerto Rico", "Puerto Rico", "Porto Rico"}},
    {{"Katar", "Qatar", "Qatar"}},
    {{"Réunion", "Reunion", "Réunion"}},
    {{"Rumänien", "Romania", "Roumanie"}},
    {{"Russische Föderation", "Russian Federation", "Fédération de Russie"}},
    {{"Ruanda", "Rwanda", "Rwanda"}},
    {{"St. Kitts und Nevis", "Saint kitts and Nevis", "Saint-Kitts-et-Nevis"}},
    {{"St. Lucia", "Saint Lucia", "Sainte-Lucie"}},
    {{"St. Vincent und die Grenadinen", "Saint Vincent and the Grenadines", "Saint-Vincent-et-les-Grenadines"}},
    {{"Samoa", "Samoa", "Samoa"}},
    {{"San Marino", "San Marino", "Saint-Marin"}},
    {{"São Tomé und Príncipe", "Sao Tome and Principe", "Sao Tomé-et-Principe"}},
    {{"Saudi-Arabien", "Saudi Arabia", "Arabie saoudite"}},
    {{"Senegal", "Senegal", "Sénégal"}},
    {{"Seychellen", "Seychelles", "Seychelles"}},
    {{"Sierra Leone", "Sierra Leone", "Sierra Leone"}},
    {{"Singapur", "Singapore", "Singapour"}},
    {{"Slowakei (Slowakische Republik)", "Slovakia (Slovak Republic)", "Slovaquie (République slovaque)"}},
    {{"Slowenien", "Slovenia", "Slovénie"}},
    {{"Salomonen", "Solomon Islands", "Îles Salomon"}},
    {{"Somalia", "Somalia", "Somalie"}},
    {{"Südafrika", "South Africa", "Afrique du Sud"}},
    {{"Südgeorgien und die Südl. Sandwichinseln", "South Georgia and the South Sa",
      "Géorgie du Sud et îles Sandwich du Sud"}},
    {{"Spanien", "Spain", "Espagne"}},
    {{"Sri Lanka", "Sri Lanka", "Sri Lanka"}},
    {{"St. Helena", "St. Helena", "Sainte-Hélène"}},
    {{"St. Pierre und Miquelon", "St. Pierre and Miquelon", "Saint-Pierre-et-Miquelon"}},
    {{"Sudan", "Sudan", "Soudan"}},
    {{"Suriname", "Suriname", "Suriname"}},
    {{"Svalbard und Jan Mayen", "Svalbard and Jan Mayen Islands", "Svalbard et île Jan Mayen"}},
    {{"Swasiland", "Swaziland", "Swaziland"}},
    {{"Schweden", "Sweden", "Suède"}},
    {{"Schweiz", "Switzerland", "Suisse"}},
    {{"Syrien", "Syrian Arab Republic", "Syrie"}},
    {{"Taiwan", "Taiwan", "Taïwan"}},
    {{"Tadschikistan", "Tajikistan", "Tadjikistan"}},
    {{"Tansania", "Tanzania", "Tanzanie"}},
    {{"Thailand", "Thailand", "Thaïlande"}},
    {{"Togo", "Togo", "Togo"}},
    {{"Tokelau", "Tokelau", "Tokelau"}},
    {{"Tonga", "Tonga", "Tonga"}},
    {{"Trinidad und Tobago", "Trinidad and Tobago", "Trinité-et-Tobago"}},
    {{"Tunesien", "Tunisia", "Tunisie"}},
    {{"Türkei", "Turkey", "Turquie"}},
    {{"Turkmenistan", "Turkmenistan", "Turkménistan"}},
    {{"Turks- und Caicosinseln", "Turks and Caicos Islands", "Îles Turques-et-Caïques"}},
    {{"Tuvalu", "Tuvalu", "Tuvalu"}},
    {{"Uganda", "Uganda", "Ouganda"}},
    {{"Ukraine", "Ukraine", "Ukraine"}},
    {{"Vereinigte Arabische Emirate", "United Arab Emirates", "Émirats arabes unis"}},
    {{"Großbritannien", "United Kingdom", "Grande Bretagne"}},
    {{"USA", "United States", "USA"}},
    {{"Kleinere Amerikanische Überseeinseln", "United States Minor Outlying Islands",
      "Îles mineures éloignées des États-Unis"}},
    {{"Uruguay", "Uruguay", "Uruguay"}},
    {{"Usbekistan", "Uzbekistan", "Ouzbékistan"}},
    {{"Vanuatu", "Vanuatu", "Vanuatu"}},
    {{"Vatikanstadt (Heiliger Stuhl)", "Vatican City State (Holy See)", "État de la Cité du Vatican (Saint-Siège)"}},
    {{"Venezuela", "Venezuela", "Venezuela"}},
    {{"Vietnam", "Vietnam", "Viêt Nam"}},
    {{"Jungferninseln (Britisch)", "Virgin Islands (British)", "Îles Vierges (britanniques)"}},
    {{"Jungferninseln (USA)", "Virgin Islands (U.S.)", "Îles Vierges (américaines)"}},
    {{"Wallis und Futuna", "Wallis and Futuna Islands", "Wallis-et-Futuna"}},
    {{"Westsahara", "Western Sahara", "Sahara occidental"}},
    {{"Jemen", "Yemen", "Yémen"}},
    {{"Jugoslawien", "Yugoslavia", "Yougoslavie"}},
    {{"Zaire", "Zaire", "Zaïre"}},
    {{"Sambia", "Zambia", "Zambie"}},
    {{"Zimbabwe", "Zimbabwe", "Zimbabwe"}},
};

// The id is the row index here too: "Afrikaans" is 0, "English" is 12 and "Other" is 38. A row
// inserted or moved in the middle would shift the ids after it, and an id kept elsewhere would
// then name another language. The order is not strictly alphabetical, since "Serbian" follows
// "Slovenian" and "Other" closes the list, so no search may rely on sorted names. The array size
// is fixed by kWebLanguageCount: too many rows do not compile, but too few leave trailing rows
// with null texts.
const Names kWebLanguages[kWebLanguageCount] = {
    {{"Afrikaans", "Afrikaans", "Afrikaans"}},
    {{"Albanisch", "Albanian", "Albanais"}},
    {{"Arabisch", "Arabic", "Arabe"}},
    {{"Baskisch", "Basque", "Basque"}},
    {{"Bulgarisch", "Bulgarian", "Bulgare"}},
    {{"Weißrussisch", "Byelorussian", "Biélorusse"}},
    {{"Katalonisch", "Catalan", "Catalan"}},
    {{"Chinesisch", "Chinese", "Chinois"}},
    {{"Kroatisch", "Croatian", "Croate"}},
    {{"Tschechisch", "Czech", "Tchèque"}},
    {{"Dänisch", "Danish", "Danois"}},
    {{"Holländisch", "Dutch", "Hollandais"}},
    {{"Englisch", "English", "Anglais"}},
    {{"Estnisch", "Estonian", "Estonien"}},
    {{"Finnisch", "Finnish", "Finlandais"}},
    {{"Französisch", "French", "Français"}},
    {{"Deutsch", "German", "Allemand"}},
    {{"Griechisch", "Greek", "Grec"}},
    {{"Hebräisch", "Hebrew", "Hébreu"}},
    {{"Ungarisch", "Hungarian", "Hongrois"}},
    {{"Isländisch", "Icelandic", "Islandais"}},
    {{"Indonesisch", "Indonesian", "Indonésien"}},
    {{"Italienisch", "Italian", "Italien"}},
    {{"Lettisch", "Latvian", "Letton"}},
    {{"Litauisch", "Lithuanian", "Lituanien"}},
    {{"Norwegisch", "Norwegian", "Norvégien"}},
    {{"Polnisch", "Polish", "Polonais"}},
    {{"Portugiesisch", "Portuguese", "Portugais"}},
    {{"Rumänisch", "Romanian", "Roumain"}},
    {{"Russisch", "Russian", "Russe"}},
    {{"Slowakisch", "Slovak", "Slovaque"}},
    {{"Slowenisch", "Slovenian", "Slovène"}},
    {{"Serbisch", "Serbian", "Serbe"}},
    {{"Spanisch", "Spanish", "Espagnol"}},
    {{"Schwedisch", "Swedish", "Suédois"}},
    {{"Thailändisch", "Thai", "Thaïlandais"}},
    {{"Türkisch", "Turkish", "Turc"}},
    {{"Ukrainisch", "Ukrainian", "Ukrainien"}},
    {{"Sonstige", "Other", "Autre"}},
};

// A category needs an explicit id because the numbers have gaps: 19, 29, 111 and 131 are not used.
// The row index therefore drifts away from the id: id 18 is at index 17, id 20 at index 18, and
// the last one, 146, at index 141.
struct Category {
    // Must rise strictly from row to row, because findCategory does a binary search on it. A new
    // row goes where its id belongs, even if its German name would sort elsewhere. Should
    // kCategoryCount exceed the number of rows, the spare rows would have id 0 at the end and
    // break that order.
    int id;
    // The same three-column layout as the other tables, so nameAt serves all of them.
    Names names;
};

// Rows in German alphabetical order, which is also the order of the ids.
const Category kCategories[kCategoryCount] = {
    {1, {{"Allgemeine Konsumgüter", "General Merchandise", "Marchandise diverse"}}},
    {2, {{"Architektur", "Architecture", "Architecture"}}},
    {3, {{"Audio", "Audio", "Audio"}}},
    {4, {{"Auktionen", "Auctions", "Enchères"}}},
    {5, {{"Bauwesen", "Construction", "Construction"}}},
    {6, {{"Beerdigungen", "Funerals", "Pompes funèbres"}}},
    {7, {{"Behinderung", "Disabilities", "Handicap"}}},
    {8, {{"Bekleidung", "Apparel", "Habillement"}}},
    {9, {{"Beratung", "Consulting", "Conseil"}}},
    {10, {{"Bergbau und Rohstoffsuche", "Mining and Mineral Exploration", "Mines et prospection minière"}}},
    {11, {{"Beruf und Arbeit", "Employment", "Emploi"}}},
    {12, {{"Bildbearbeitung", "Imaging", "Imagerie"}}},
    {13, {{"Bildung", "Education", "Éducation"}}},
    {14, {{"Biomedizin", "Biomedicine", "Biomédecine"}}},
    {15, {{"Blumen", "Flowers", "Fleurs"}}},
    {16, {{"Bücher", "Books", "Livres"}}},
    {17, {{"Bürobedarf und Bürodienste", "Office Supplies and Services", "Fournitures et services de bureau"}}},
    {18, {{"Chemische Produkte", "Chemicals", "Produits chimiques"}}},
    {20, {{"Computer/Beratung", "Computer/Consulting", "Informatique/Conseil"}}},
    {21, {{"Computer/Buchhandel", "Computer/Booksellers", "Informatique/Librairies"}}},
    {22, {{"Computer/Dienstleistungen", "Computer/Services", "Informatique/Services"}}},
    {23, {{"Computer/Händler", "Computer/Retailers", "Informatique/Revendeurs"}}},
    {24, {{"Computer/Hardware", "Computer/Hardware", "Informatique/Matériel"}}},
    {25, {{"Computer/Internet", "Computer/Internet", "Informatique/Internet"}}},
    {26, {{"Computer/Multimedia", "Computer/Multimedia", "Informatique/Multimédia"}}},
    {27, {{"Computer/Netzwerke und Kommunikation", "Computer/Communications and Networking",
           "Informatique/Communication et réseaux"}}},
    {28, {{"Computer/Sicherheit", "Computer/Security", "Informatique/Sécurité"}}},
    {30, {{"Computer/Software/Auftragsprogrammierung", "Computer/Software/Custom Programming",
           "Informatique/Logiciel/Développement sur mesure"}}},
    {31, {{"Computer/Software/Beratung", "Computer/Software/Consulting", "Informatique/Logiciel/Conseil"}}},
    {32, {{"Computer/Software/Betriebssysteme", "Computer/Software/Operating Systems",
           "Informatique/Logiciel/Systèmes d'exploitation"}}},
    {33, {{"Computer/Software/Bildung", "Computer/Software/Educational", "Informatique/Logiciel/Éducatif"}}},
    {34, {{"Computer/Software/Branchenlösungen", "Computer/Software/Industry Specific",
           "Informatique/Logiciel/Solutions sectorielles"}}},
    {35, {{"Computer/Software/Datenbanken", "Computer/Software/Databases", "Informatique/Logiciel/Bases de données"}}},
    {36, {{"Computer/Software/Datenkonvertierung", "Computer/Software/Data Conversion",
           "Informatique/Logiciel/Conversion de données"}}},
    {37, {{"Computer/Software/Desktop Publishing", "Computer/Software/Desktop Publishing",
           "Informatique/Logiciel/PAO"}}},
    {38, {{"Computer/Software/Einzelhändler", "Computer/Software/Retailers", "Informatique/Logiciel/Revendeurs"}}},
    {39, {{"Computer/Software/Finanzen", "Computer/Software/Financial", "Informatique/Logiciel/Finance"}}},
    {40, {{"Computer/Software/Geschäftliches", "Computer/Software/Business", "Informatique/Logiciel/Entreprise"}}},
    {41, {{"Computer/Software/Gesellschaft und Kultur", "Computer/Software/Society and Culture",
           "Informatique/Logiciel/Société et culture"}}},
    {42, {{"Computer/Software/Grafik", "Computer/Software/Graphics", "Informatique/Logiciel/Graphisme"}}},
    {43, {{"Computer/Software/Internet", "Computer/Software/Internet", "Informatique/Logiciel/Internet"}}},
    {44, {{"Computer/Software/Kinder", "Computer/Software/Children", "Informatique/Logiciel/Enfants"}}},
    {45, {{"Computer/Software/Kommunikation und Netzwerke", "Computer/Software/Communications and Networking",
           "Informatique/Logiciel/Communication et réseaux"}}},
    {46, {{"Computer/Software/Künstliche Intelligenz", "Computer/Software/Artificial Intelligence",
           "Informatique/Logiciel/Intelligence artificielle"}}},
    {47, {{"Computer/Software/Lizenzierung", "Computer/Software/Licensing", "Informatique/Logiciel/Licences"}}},
    {48, {{"Computer/Software/Multimedia", "Computer/Software/Multimedia", "Informatique/Logiciel/Multimédia"}}},
    {49, {{"Computer/Software/Navigation", "Computer/Software/Navigation", "Informatique/Logiciel/Navigation"}}},
    {50, {{"Computer/Software/Patienten und Gesundheit", "Computer/Software/Health", "Informatique/Logiciel/Santé"}}},
    {51, {{"Computer/Software/Persönliche Informationsverwaltung", "Computer/Software/Personal Information Management",
           "Informatique/Logiciel/Gestion d'informations personnelles"}}},
    {52, {{"Computer/Software/Programmierwerkzeuge", "Computer/Software/Programming Tools",
           "Informatique/Logiciel/Outils de programmation"}}},
    {53, {{"Computer/Software/Schulung", "Computer/Software/Training", "Informatique/Logiciel/Formation"}}},
    {54, {{"Computer/Software/Spiele", "Computer/Software/Games", "Informatique/Logiciel/Jeux"}}},
    {55, {{"Computer/Software/Sport und Freizeit", "Recreation and Sports", "Informatique/Logiciel/Loisirs et sports"}}},
    {56, {{"Computer/Software/Sprachen", "Localization", "Informatique/Logiciel/Langues"}}},
    {57, {{"Computer/Software/Stammbaumforschung", "Computer/Software/Genealogy", "Informatique/Logiciel/Généalogie"}}},
    {58, {{"Computer/Software/Stimmerkennung", "Computer/Software/Voice Recognition",
           "Informatique/Logiciel/Reconnaissance vocale"}}},
    {59, {{"Computer/Software/Systemprogramme", "Computer/Software/System Utilities",
           "Informatique/Logiciel/Utilitaires système"}}},
    {60, {{"Computer/Software/Unterhaltung", "Computer/Software/Entertainment", "Informatique/Logiciel/Divertissement"}}},
    {61, {{"Computer/Software/Verzeichnisse", "Computer/Software/Directories", "Informatique/Logiciel/Annuaires"}}},
    {62, {{"Computer/Software/Virtuelle Realität", "Computer/Software/Virtual Reality",
           "Informatique/Logiciel/Réalité virtuelle"}}},
    {63, {{"Computer/Software/Wissenschaft", "Computer/Software/Scientific", "Informatique/Logiciel/Sciences"}}},
    {64, {{"Computer/Verzeichnisse", "Computer/Directories", "Informatique/Annuaires"}}},
    {65, {{"Computer/Zeitschriften und Medien", "Computer/Media", "Informatique/Médias"}}},
    {66, {{"Computer/Zubehör", "Computer/Accessories", "Informatique/Accessoires"}}},
    {67, {{"Design", "Design", "Design"}}},
    {68, {{"Dienstleistungen für Unternehmen", "Corporate Services", "Services aux entreprises"}}},
    {69, {{"Druck", "Printing", "Imprimerie"}}},
    {70, {{"Einkaufszentren", "Shopping Centers", "Centres commerciaux"}}},
    {71, {{"Einzelhandel", "Retailers", "Commerce de détail"}}},
    {72, {{"Elektronik", "Electronics", "Électronique"}}},
    {73, {{"Energie", "Energy", "Énergie"}}},
    {74, {{"Ergonomie", "Ergonomics", "Ergonomie"}}},
    {75, {{"Finanzdienstleistungen", "Financial Services", "Services financiers"}}},
    {76, {{"Forschung und Entwicklung", "Research and Development", "Recherche et développement"}}},
    {77, {{"Fotografie", "Photography", "Photographie"}}},
    {78, {{"Fragen und Sonstiges", "Miscellaneous", "Divers"}}},
    {79, {{"Franchising", "Franchises", "Franchises"}}},
    {80, {{"Frauen", "Woman", "Femmes"}}},
    {81, {{"Gastronomie", "Restaurants", "Restaurants"}}},
    {82, {{"Geschäftsmöglichkeiten", "Business Opportunities", "Opportunités d'affaires"}}},
    {83, {{"Geschenke", "Gifts", "Cadeaux"}}},
    {84, {{"Gesundheit", "Health", "Santé"}}},
    {85, {{"Getränke", "Beverages", "Boissons"}}},
    {86, {{"Handel", "Trade", "Commerce"}}},
    {87, {{"Haus und Garten", "Home and Garden", "Maison et jardin"}}},
    {88, {{"Hobbys", "Hobbies", "Passe-temps"}}},
    {89, {{"Hochzeiten", "Weddings", "Mariages"}}},
    {90, {{"Im Freien", "Outdoors", "Plein air"}}},
    {91, {{"Immobilien", "Real Estate", "Immobilier"}}},
    {92, {{"Industriebedarf", "Industrial Supplies", "Fournitures industrielles"}}},
    {93, {{"Information", "Information", "Information"}}},
    {94, {{"Ingenieurwesen", "Engineering", "Ingénierie"}}},
    {95, {{"Internetdienste", "Internet Services", "Services Internet"}}},
    {96, {{"Kataloge", "Catalogs", "Catalogues"}}},
    {97, {{"Kinder", "Children", "Enfants"}}},
    {98, {{"Kommunikations- und Mediendienste", "Communications and Media Services",
           "Services de communication et de médias"}}},
    {99, {{"Körperpflege", "Personal Care", "Soins personnels"}}},
    {100, {{"Kraftfahrzeuge", "Automotive", "Automobile"}}},
    {101, {{"Kunsthandwerk", "Arts and Crafts", "Arts et artisanat"}}},
    {102, {{"Lagerung", "Storage", "Stockage"}}},
    {103, {{"Landwirtschaft", "Agriculture", "Agriculture"}}},
    {104, {{"Luftfahrt", "Aviation", "Aviation"}}},
    {105, {{"Marketing", "Marketing", "Marketing"}}},
    {106, {{"Musik", "Music", "Musique"}}},
    {107, {{"Nachrichten und Medien", "News and Media", "Actualités et médias"}}},
    {108, {{"Nahrungsmittel", "Food", "Alimentation"}}},
    {109, {{"Navigation", "Navigation", "Navigation"}}},
    {110, {{"Notdienste", "Emergency Services", "Services d'urgence"}}},
    {112, {{"Paranormale Phänomene", "Paranormal Phenomena", "Phénomènes paranormaux"}}},
    {113, {{"Partybedarf", "Party Supplies", "Articles de fête"}}},
    {114, {{"Persönliches", "Personal", "Personnel"}}},
    {115, {{"Politik und Verwaltung", "Government", "Administration publique"}}},
    {116, {{"Produktion", "Manufacturing", "Industrie manufacturière"}}},
    {117, {{"Qualität", "Quality", "Qualité"}}},
    {118, {{"Raumfahrt", "Aerospace", "Aérospatiale"}}},
    {119, {{"Recht", "Law", "Droit"}}},
    {120, {{"Reinigung", "Cleaning", "Nettoyage"}}},
    {121, {{"Reisen", "Travel", "Voyages"}}},
    {122, {{"Religion und Spiritualität", "Religion and Spirituality", "Religion et spiritualité"}}},
    {123, {{"Schmuck", "Jewelry", "Bijouterie"}}},
    {124, {{"Senioren", "Senior Citizens", "Seniors"}}},
    {125, {{"Sex", "Sex", "Sexe"}}},
    {126, {{"Sicherheit", "Security", "Sécurité"}}},
    {127, {{"Spiele", "Games", "Jeux"}}},
    {128, {{"Spielzeug", "Toys", "Jouets"}}},
    {129, {{"Sport", "Sports", "Sports"}}},
    {130, {{"Sprengstoffe", "Explosives", "Explosifs"}}},
    {132, {{"Telekommunikation", "Telecommunications", "Télécommunications"}}},
    {133, {{"Tiere", "Animals", "Animaux"}}},
    {134, {{"Transport", "Transportation", "Transports"}}},
    {135, {{"Umwelt", "Environment", "Environnement"}}},
    {136, {{"Unterhaltung", "Entertainment", "Divertissement"}}},
    {137, {{"Verkaufsautomaten", "Vending Machines", "Distributeurs automatiques"}}},
    {138, {{"Verlagswesen", "Publishing", "Édition"}}},
    {139, {{"Verpackung", "Packaging", "Emballage"}}},
    {140, {{"Versicherungen", "Insurance", "Assurances"}}},
    {141, {{"Verwaltungsbedarf für den Handel", "Retail Management Supplies and Services",
            "Fournitures et services pour le commerce de détail"}}},
    {142, {{"Verzeichnisse", "Directories", "Annuaires"}}},
    {143, {{"Waffen", "Weapons", "Armes"}}},
    {144, {{"Werbung", "Advertising", "Publicité"}}},
    {145, {{"Wetter", "Weather", "Météo"}}},
    {146, {{"Wissenschaften", "Scientific", "Sciences"}}},
};

// Maps any number to a column that is valid as an index into Names::text. It guards nameAt against
// reading outside the array, whatever column a caller passes.
int validColumn(int column)
{
    // The range test relies on ListGerman being the lowest and ListFrench the highest column. With
    // columns 0 to 2, both -1 and 3 become ListEnglish. A fourth language would need this upper
    // bound, the array size in Names and each table row extended together.
    return column >= ListGerman && column <= ListFrench ? column : ListEnglish;
}

// The one place where table text becomes a QString. The lookups by id and by name both go through
// it, so a name obtained for some column compares equal when it is looked up again in that column.
QString nameAt(const Names &names, int column)
{
    // fromUtf8 decodes the literal and builds a new string on each call, so the result does not
    // depend on the table afterwards. A null pointer in a row would give a null QString rather
    // than a crash.
    return QString::fromUtf8(names.text[validColumn(column)]);
}

// Linear search for the tables whose id is the row index. N is deduced from the array reference,
// so the loop bound follows the table's real size, and a plain pointer cannot be passed by
// mistake. Categories cannot use it, since their index is not their id.
template <size_t N>
int idByExactName(const Names (&rows)[N], const QString &name, int column)
{
    // Compares whole strings with no folding of case, accents or spaces. In the English column
    // "Albania" gives 1, while "albania" and the German "Albanien" give -1. The first match wins
    // if two rows ever share a name in a column. Each step decodes a row again, so a caller with
    // many names to resolve pays for a full scan per name.
    for (size_t i = 0; i < N; ++i)
        if (nameAt(rows[i], column) == name)
            return int(i);
    // 0 is a real id in these tables ("Afghanistan" or "Afrikaans"), so "not found" has to be a
    // negative number. Callers must test for -1 or for below 0, not for zero.
    return -1;
}

// Finds the row for an id by binary search, or gives nullptr for an id without a row. The pointer
// leads into the constant table, so it stays valid and must not be deleted.
const Category *findCategory(int id)
{
    // One past the last row; it is both the search limit and the value lower_bound returns when
    // every id is smaller than the one wanted.
    const auto *end = std::end(kCategories);
    // Yields the first row whose id is not less than the one asked for. The comparison takes a row
    // on the left and a plain int on the right, as lower_bound requires, so no dummy Category has
    // to be built for the search.
    const auto *it = std::lower_bound(std::begin(kCategories), end, id,
                                      [](const Category &c, int value) { return c.id < value; });
    // lower_bound only finds a position, so the id still has to be compared. Asking for 19 stops
    // at the row with id 20 and gives nullptr; asking for 20 stops at the same row and returns it.
    // For 200 the position is the end, which must be tested first because it cannot be
    // dereferenced. An id of 0 or below stops at the first row, id 1, and fails the comparison.
    return it != end && it->id == id ? it : nullptr;
}

} // namespace

// Translates the interface language number into the column to pass to the other functions here.
// Interface numbers and column numbers are separate numberings, so passing one for the other picks
// the wrong language without any error.
int ListColumnForInterface(int uiLanguage)
{
    switch (uiLanguage) {
    case 2: return ListGerman;
    case 3: return ListFrench;
    // Catches 1 as well as any number that has no column of its own, so an interface in a further
    // language shows English names.
    default: return ListEnglish;
    }
}

// The reverse of ListColumnForInterface. Going from a column to a language and back keeps the
// column: ListGerman gives 2, and 2 gives ListGerman. The other way round can lose information,
// since a language such as 7 becomes ListEnglish and then 1.
int InterfaceLanguageForColumn(int column)
{
    switch (column) {
    case ListGerman: return 2;
    case ListFrench: return 3;
    // ListEnglish and unknown columns both end here, in line with validColumn, which also treats
    // an unknown column as English.
    default: return 1;
    }
}

// Id 1 gives "Albanien", "Albania" or "Albanie" depending on the column. A bad id and a bad column
// are handled differently: the id gives a null string, the column falls back to English.
QString CountryName(int id, int column)
{
    // Both bounds are tested before the table is indexed, so the -1 of a failed CountryIdByName
    // may be passed straight in. The upper bound is also the declared size of the array, so the
    // two cannot drift apart.
    return id >= 0 && id < kCountryCount ? nameAt(kCountries[id], column) : QString();
}

// Works like CountryName on the language table: id 16 in the German column gives "Deutsch", and 39
// is past the last listed row and gives a null string.
QString WebLanguageName(int id, int column)
{
    return id >= 0 && id < kWebLanguageCount ? nameAt(kWebLanguages[id], column) : QString();
}

// Needs no range test of its own, because gaps and ids outside the table both come back from
// findCategory as nullptr. Id 106 in the German column gives "Musik"; id 111 gives a null string.
QString CategoryName(int id, int column)
{
    const Category *c = findCategory(id);
    return c ? nameAt(c->names, column) : QString();
}

// The name must be spelled exactly as in the given column, including case and accents; otherwise
// the result is -1. A name taken from CountryName with the same column therefore resolves, while
// one typed by a user may not.
int CountryIdByName(const QString &name, int column)
{
    return idByExactName(kCountries, name, column);
}

// Exact match as for countries: "German" gives 16 in the English column and -1 in the German one,
// where that row reads "Deutsch".
int WebLanguageIdByName(const QString &name, int column)
{
    return idByExactName(kWebLanguages, name, column);
}

// Unlike the two lookups above, this one ignores case, and it returns the id stored in the row
// instead of the row index. The whole path has to be given, since "Hardware" alone does not match
// "Computer/Hardware".
int CategoryIdByName(const QString &name, int column)
{
    // Uppercased once before the loop, as it does not change from row to row. Both sides go
    // through the same toUpper, which also covers umlauts and accents: "getränke" and "Getränke"
    // both become "GETRÄNKE" and give 85 in the German column. Accents themselves still count, so
    // "Getranke" finds nothing.
    const QString wanted = name.toUpper();
    for (const Category &c : kCategories)
        if (nameAt(c.names, column).toUpper() == wanted)
            return c.id;
    // Can be handed to CategoryName without a check, which then gives a null string.
    return -1;
}

// Sorts the list in place for display. Afterwards a position in the list says nothing about the
// id, so a chosen entry has to be turned back into an id by its name, with the same column that
// produced the names.
void SortListNames(QStringList &names, int column)
{
    // Stands for ListEnglish and also for an unknown column, which matches the fallback in nameAt:
    // names that came out in English are sorted by English rules.
    QLocale locale(QLocale::English, QLocale::UnitedStates);
    if (column == ListGerman)
        locale = QLocale(QLocale::German, QLocale::Germany);
    else if (column == ListFrench)
        locale = QLocale(QLocale::French, QLocale::France);
    // A plain QString comparison goes by character code and would put "Ägypten" after "Zypern",
    // because "Ä" has a higher code than "Z". The collator applies the language's own order, in
    // which "Ägypten" stands among the names with A.
    QCollator collator(locale);
    // Has to be set before the sort, since the collator is the comparison itself. Names that
    // differ only in case then count as equal, and std::sort promises no order among equal
    // entries.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The collator works as the "less than" function through its call operator.
    std::sort(names.begin(), names.end(), collator);
}

// Lists the existing category ids, so that a caller can go through the categories without
// stumbling over the gaps. The order is that of the table, ascending by id. Position and id
// differ: the entry at index 18 is 20, so a value has to be read from the list and not computed
// from its index.
const std::vector<int> &CategoryIds()
{
    // Built on the first call and kept for the rest of the program, which is what allows a
    // reference to be returned. The language guarantees that a local static is initialised only
    // once, even when several threads make the first call together. The vector is const, so later
    // calls share it without locking.
    static const std::vector<int> ids = [] {
        std::vector<int> v;
        // Copies the ids from the table itself, so a category added or removed there appears here
        // without a second list to maintain.
        for (const Category &c : kCategories)
            v.push_back(c.id);
        return v;
    }();
    return ids;
}

} // namespace vt
