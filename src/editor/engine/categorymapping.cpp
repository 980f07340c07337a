/*
 * Maps the program's numbered categories to the options of one website's category field and keeps
 * the keyword lists from which that mapping can be guessed. SetOptions supplies the field's texts
 * and values; SetStoredValues, Estimate, ApplyGroups and ChooseOption then fill the entries, and
 * Values hands the result back for storing. KeywordStore reads the lists from disk, Estimate picks
 * options by them, Learn adds the chosen texts to them, and Save writes the changed ones. Category
 * n sits at index n - 1 in the entries, the stored values and the keyword lists alike, so their
 * order carries the meaning. CategoryMapping touches no files itself; the caller passes the lists
 * between the two classes.
 */
#include "editor/engine/categorymapping.h"

#include "common/regularfile.h"
#include "common/safefile.h"
#include "common/stringtable.h"
#include "editor/engine/editordatabase.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace vt::editor {

namespace {

// The position in this list is the category number minus one. Stored values, keyword file names
// and the number lists in GeneralCategoryGroups all rely on it, so inserting, removing or sorting
// a line would shift the meaning of data already saved.
const QStringList &categoryNames()
{
    static const QStringList names = {
    QStringLiteral("Allgemeine Konsumgüter (General Merchandise)"),
    QStringLiteral("Architektur (Architecture)"),
    QStringLiteral("Audio (Audio)"),
    QStringLiteral("Auktionen (Auctions)"),
    QStringLiteral("Bauwesen (Construction)"),
    QStringLiteral("Beerdigungen (Funerals)"),
    QStringLiteral("Behinderungen (Disabilities)"),
    QStringLiteral("Bekleidung (Apparel)"),
    QStringLiteral("Beratung (Consulting)"),
    QStringLiteral("Bergbau- und Mineralforschung (Mining and Mineral Exploration)"),
    QStringLiteral("Beschäftigung (Employment)"),
    QStringLiteral("Bildherstellung (Imaging)"),
    QStringLiteral("Bildung (Education)"),
    QStringLiteral("Biomedizin (Biomedicine)"),
    QStringLiteral("Blumen (Flowers)"),
    QStringLiteral("Bücher (Books)"),
    QStringLiteral("Bürobedarf (Office Supplies and Services)"),
    QStringLiteral("Chemische Produkte (Chemicals)"),
    QStringLiteral("Computer (Computers)"),
    QStringLiteral("Computer/Beratung (Consulting)"),
    QStringLiteral("Computer/Bücher (Booksellers)"),
    QStringLiteral("Computer/Dienstleistungen (Services)"),
    QStringLiteral("Computer/Einzelhändler (Retailers)"),
    QStringLiteral("Computer/Hardware (Hardware)"),
    QStringLiteral("Computer/Internet (Internet)"),
    QStringLiteral("Computer/Multimedia (Multimedia)"),
    QStringLiteral("Computer/Netzwerke (Communications and Networking)"),
    QStringLiteral("Computer/Sicherheit (Security)"),
    QStringLiteral("Computer/Software (Software)"),
    QStringLiteral("Computer/Software/Benutzerdefinierte Programmierung (Custom Programming)"),
    QStringLiteral("Computer/Software/Beratung (Consulting)"),
    QStringLiteral("Computer/Software/Betriebssysteme (Operating Systems)"),
    QStringLiteral("Computer/Software/Bildung (Educational)"),
    QStringLiteral("Computer/Software/Branchenspezifisch (Industry Specific)"),
    QStringLiteral("Computer/Software/Datenbanken (Databases)"),
    QStringLiteral("Computer/Software/Datenumwandlung (Data Conversion)"),
    QStringLiteral("Computer/Software/Desktop Publishing (Desktop Publishing)"),
    QStringLiteral("Computer/Software/Einzelhändler (Retailers)"),
    QStringLiteral("Computer/Software/Finanzdienste (Financial)"),
    QStringLiteral("Computer/Software/Geschäftsbereich (Business)"),
    QStringLiteral("Computer/Software/Gesellschaft und Soziales (Society and Culture)"),
    QStringLiteral("Computer/Software/Grafik (Graphics)"),
    QStringLiteral("Computer/Software/Internet (Internet)"),
    QStringLiteral("Computer/Software/Kinder (Children)"),
    QStringLiteral("Computer/Software/Kommunikation und Netzwerke (Communications and Networking)"),
    QStringLiteral("Computer/Software/Künstliche Intelligenz (Artificial Intelligence)"),
    QStringLiteral("Computer/Software/Lizenzierung (Licensing)"),
    QStringLiteral("Computer/Software/Multimedia (Multimedia)"),
    QStringLiteral("Computer/Software/Navigation (Navigation)"),
    QStringLiteral("Computer/Software/Persönliche Gesundheit (Health)"),
    QStringLiteral("Computer/Software/Persönliche Informationsverwaltung (Personal Information Management)"),
    QStringLiteral("Computer/Software/Programmierwerkzeuge (Programming Tools)"),
    QStringLiteral("Computer/Software/Schulung (Training)"),
    QStringLiteral("Computer/Software/Spiele (Games)"),
    QStringLiteral("Computer/Software/Sport und Freizeit (Recreation and Sports)"),
    QStringLiteral("Computer/Software/Sprachen (Localization)"),
    QStringLiteral("Computer/Software/Stammbaumforschung (Genealogy)"),
    QStringLiteral("Computer/Software/Stimmerkennung (Voice Recognition)"),
    QStringLiteral("Computer/Software/Systeme und Dienstprogramme (System Utilities)"),
    QStringLiteral("Computer/Software/Unterhaltung (Entertainment)"),
    QStringLiteral("Computer/Software/Verzeichnisse (Directories)"),
    QStringLiteral("Computer/Software/Virtual Reality (Virtual Reality)"),
    QStringLiteral("Computer/Software/Wissenschaftlich (Scientific)"),
    QStringLiteral("Computer/Verzeichnisse (Directories)"),
    QStringLiteral("Computer/Zeitschriften (Media)"),
    QStringLiteral("Computer/Zubehör (Accessories)"),
    QStringLiteral("Design (Design)"),
    QStringLiteral("Dienstleistungen für Firmen (Corporate Services)"),
    QStringLiteral("Drucken (Printing)"),
    QStringLiteral("Einkaufszentren (Shopping Centers)"),
    QStringLiteral("Einzelhändler (Retailers)"),
    QStringLiteral("Elektronik (Electronics)"),
    QStringLiteral("Energie (Energy)"),
    QStringLiteral("Ergonomie (Ergonomics)"),
    QStringLiteral("Finanzdienste (Financial Services)"),
    QStringLiteral("Forschung und Entwicklung (Research and Development)"),
    QStringLiteral("Fotografie (Photography)"),
    QStringLiteral("Frachtverkehr (Miscellaneous)"),
    QStringLiteral("Franchise (Franchises)"),
    QStringLiteral("Frauen (Miscellaneous)"),
    QStringLiteral("Gastronomie (Miscellaneous)"),
    QStringLiteral("Geschäftsmöglichkeiten (Miscellaneous)"),
    QStringLiteral("Geschenke (Gifts)"),
    QStringLiteral("Gesundheit (Health)"),
    QStringLiteral("Getränke (Beverages)"),
    QStringLiteral("Handel (Trade)"),
    QStringLiteral("Haus und Garten (Home and Garden)"),
    QStringLiteral("Hobbies (Hobbies)"),
    QStringLiteral("Hochzeiten (Miscellaneous)"),
    QStringLiteral("Im Freien (Outdoors)"),
    QStringLiteral("Immobilien (Real Estate)"),
    QStringLiteral("Industriegüter (Industrial Supplies)"),
    QStringLiteral("Information (Information)"),
    QStringLiteral("Ingenieurwesen (Engineering)"),
    QStringLiteral("Internet-Dienste (Internet Services)"),
    QStringLiteral("Kataloge (Catalogs)"),
    QStringLiteral("Kinder (Children)"),
    QStringLiteral("Kommunikations- und Mediendienste (Communications and Media Services)"),
    QStringLiteral("Körperpflege (Personal Care)"),
    QStringLiteral("Kraftfahrzeuge (Automotive)"),
    QStringLiteral("Kunst und Handwerk (Arts and Crafts)"),
    QStringLiteral("Lagerhaltung (Storage)"),
    QStringLiteral("Landwirtschaft (Agriculture)"),
    QStringLiteral("Luftfahrt (Aviation)"),
    QStringLiteral("Marketing (Marketing)"),
    QStringLiteral("Musik (Music)"),
    QStringLiteral("Nachrichten und Medien (News and Media)"),
    QStringLiteral("Nahrungsmittel (Food)"),
    QStringLiteral("Navigation (Navigation)"),
    QStringLiteral("Notdienste (Emergency Services)"),
    QStringLiteral("Online-Shopping (Miscellaneous)"),
    QStringLiteral("Paranormale Phänomene (Paranormal Phenomena)"),
    QStringLiteral("Partys (Party Supplies)"),
    QStringLiteral("Persönliches (Miscellaneous)"),
    QStringLiteral("Politik und Verwaltung (Government)"),
    QStringLiteral("Produktion (Manufacturing)"),
    QStringLiteral("Qualität (Quality)"),
    QStringLiteral("Raumfahrt (Aerospace)"),
    QStringLiteral("Recht (Law)"),
    QStringLiteral("Reinigung (Cleaning)"),
    QStringLiteral("Reisen (Travel)"),
    QStringLiteral("Religion (Religion and Spirituality)"),
    QStringLiteral("Schmuck (Jewelry)"),
    QStringLiteral("Senioren (Miscellaneous)"),
    QStringLiteral("Sex (Sex)"),
    QStringLiteral("Sicherheit (Security)"),
    QStringLiteral("Spiele (Games)"),
    QStringLiteral("Spielzeug (Toys)"),
    QStringLiteral("Sport (Sports)"),
    QStringLiteral("Sprengstoffe (Explosives)"),
    QStringLiteral("Tagungen und Handelsausstellungen (Conventions and Trade Shows)"),
    QStringLiteral("Telekommunikation (Telecommunications)"),
    QStringLiteral("Tiere (Animals)"),
    QStringLiteral("Transport (Transportation)"),
    QStringLiteral("Umwelt (Environment)"),
    QStringLiteral("Unterhaltung (Entertainment)"),
    QStringLiteral("Verkaufsautomaten (Vending Machines)"),
    QStringLiteral("Verlagswesen (Publishing)"),
    QStringLiteral("Verpackungen (Packaging)"),
    QStringLiteral("Versicherungen (Insurance)"),
    QStringLiteral("Versorgungsbetriebe (Retail Management Supplies and Services)"),
    QStringLiteral("Verzeichnisse (Directories)"),
    QStringLiteral("Waffen (Weapons)"),
    QStringLiteral("Werbung (Advertising)"),
    QStringLiteral("Wetterbericht (Weather)"),
    QStringLiteral("Wissenschaften (Scientific)"),
    };
    return names;
}

} // namespace

QString EditorCategoryName(int number)
{
    // value() instead of at() makes a number outside the list, such as 0 or 147, give an empty
    // name rather than an out-of-range access.
    return categoryNames().value(number - 1);
}

CategoryMapping::CategoryMapping()
{
    Reset();
}

// Returns to the state without a field: entries renumbered from 1, nothing chosen, no options. The
// entries are appended in number order because ChooseOption finds category n at index n - 1.
void CategoryMapping::Reset()
{
    m_entries.clear();
    for (int n = 1; n <= kEditorCategoryCount; ++n)
        m_entries.append({n, EditorCategoryName(n), -1, {}, {}});
    m_texts.clear();
    m_values.clear();
}

// Replaces the option lists and makes them equally long, so one index fits both. The entries are
// left alone: their OptionIndex still refers to the former lists until SetStoredValues or a new
// choice sets it.
void CategoryMapping::SetOptions(const QStringList &texts, const QStringList &values)
{
    m_texts = texts;
    m_values = values;
    // An option without a value of its own sends its text. With texts A, B, C and the single value
    // 1, the size of m_values is the index of the next gap, so B and C are appended and the values
    // become 1, B, C.
    while (m_values.size() < m_texts.size())
        m_values.append(m_texts.at(m_values.size()));
    // Surplus values get an empty text, which Estimate cannot match with a keyword and Learn
    // passes over.
    while (m_texts.size() < m_values.size())
        m_texts.append(QString());
}

// Rebuilds each entry from its stored value by looking that value up among the current options, so
// SetOptions has to run first. Without options the values are taken over unchanged, with no index
// and no text.
bool CategoryMapping::SetStoredValues(const QStringList &values)
{
    bool marked = false;
    const bool haveOptions = !m_values.isEmpty();
    for (TCategoryEntry &entry : m_entries) {
        // A list shorter than the category table gives empty values for the rest, which count as
        // not mapped and are not marked.
        QString value = values.value(entry.Number - 1);
        entry.OptionIndex = -1;
        entry.OptionText.clear();
        if (!value.isEmpty()) {
            // The comparison is exact and case-sensitive, and the first hit counts: if options 2
            // and 5 both send "10", a stored "10" comes back as option 2.
            const int index = int(m_values.indexOf(value));
            if (index >= 0) {
                entry.OptionIndex = index;
                entry.OptionText = m_texts.value(index);
            } else if (haveOptions) {
                // The mark becomes part of the entry's value. With options 1, 2, 3 a stored "7"
                // turns into "#7", and Values returns it in that form until an option is chosen
                // for the category.
                value.prepend(QLatin1Char('#'));
                marked = true;
            }
        }
        entry.OptionValue = value;
    }
    return marked;
}

QStringList CategoryMapping::DistinctValues(const QStringList &values)
{
    QStringList distinct;
    for (const QString &value : values) {
        if (!value.isEmpty() && !distinct.contains(value))
            distinct.append(value);
    }
    return distinct;
}

// The single place where a choice is written, so index, text and value stay in step. A category or
// option out of range is ignored and the entry keeps what it had; index -1 therefore does not
// clear a choice.
void CategoryMapping::ChooseOption(int number, int index)
{
    if (number < 1 || number > m_entries.size() || index < 0 || index >= m_values.size())
        return;
    TCategoryEntry &entry = m_entries[number - 1];
    entry.OptionIndex = index;
    entry.OptionText = m_texts.value(index);
    entry.OptionValue = m_values.value(index);
}

QStringList CategoryMapping::Values() const
{
    QStringList values;
    for (const TCategoryEntry &entry : m_entries)
        values.append(entry.OptionValue);
    return values;
}

// Categories without a match keep their present choice. Calling ChooseOption inside the loop is
// possible because it changes the entry in place and does not resize m_entries.
void CategoryMapping::Estimate(const QList<QStringList> &keywords)
{
    for (TCategoryEntry &entry : m_entries) {
        for (const QString &raw : keywords.value(entry.Number - 1)) {
            const QString keyword = raw.trimmed();
            if (keyword.isEmpty())
                continue;
            for (int i = 0; i < m_texts.size(); ++i) {
                if (m_texts.at(i).contains(keyword, Qt::CaseInsensitive)) {
                    // As a hand-picked option: value and text together.
                    ChooseOption(entry.Number, i);
                    // Ends the search for this keyword only; the next keyword still runs and may
                    // replace the choice. With the options "Software" and "Games", the keywords
                    // "soft", "game" end on "Games".
                    break;
                }
            }
        }
    }
}

// Later groups overwrite earlier ones where they overlap. Choices {0, 3} first set all categories
// to option 0, then 19 to 66 to option 3. Category 111 is in both Business and Internet, so
// Internet decides when both have a choice.
void CategoryMapping::ApplyGroups(const QList<int> &choices)
{
    const QList<TCategoryGroup> &groups = GeneralCategoryGroups();
    for (int g = 0; g < groups.size(); ++g) {
        // A choices list shorter than the groups counts as -1 for the missing ones, and such a
        // group changes nothing.
        const int index = choices.value(g, -1);
        if (index < 0 || index >= m_values.size())
            continue;
        for (int number : groups.at(g).Categories)
            ChooseOption(number, index);
    }
}

void CategoryMapping::Learn(QList<QStringList> &keywords) const
{
    // Pads a short list so that indexing by category number below stays in range; lists already
    // there are kept.
    while (keywords.size() < m_entries.size())
        keywords.append(QStringList());
    for (const TCategoryEntry &entry : m_entries) {
        // Texts are compared and added trimmed, so learning the same choice twice adds it once.
        // The comparison is case-sensitive: "games" is added beside "Games", although Estimate
        // treats them alike.
        if (!entry.OptionText.trimmed().isEmpty() && !keywords[entry.Number - 1].contains(entry.OptionText.trimmed()))
            keywords[entry.Number - 1].append(entry.OptionText.trimmed());
    }
}

// Built once on the first call and kept for the life of the program, so callers may hold the
// reference. The order matters: the group covering all categories must stay first, or ApplyGroups
// would overwrite the special groups with the general choice.
const QList<TCategoryGroup> &GeneralCategoryGroups()
{
    static const QList<TCategoryGroup> groups = [] {
        QList<int> all, computing;
        for (int n = 1; n <= kEditorCategoryCount; ++n)
            all << n;
        // 19 to 66 is the unbroken run of names from "Computer" to "Computer/Zubehör".
        for (int n = 19; n <= 66; ++n)
            computing << n;
        return QList<TCategoryGroup>{
            {"Allgemeine Kategorie", "ComboBoxAllgemeines", all},
            {"Computing", "ComboBoxComputing", computing},
            {"Business", "ComboBoxBusiness", {9, 11, 17, 68, 70, 71, 75, 79, 81, 82, 86, 91, 92, 96, 105, 111, 121, 141}},
            {"Entertainment", "ComboBoxEntertainment", {88, 113, 125, 127, 128, 136}},
            {"Media", "ComboBoxMedia", {65, 93, 96, 98, 107, 138}},
            {"Internet", "ComboBoxInternet", {43, 95, 111}},
            {"Education", "ComboBoxEducation", {13}},
            {"Government", "ComboBoxGovernment", {115}},
            {"Health", "ComboBoxHealth", {50, 84}},
        };
    }();
    return groups;
}

KeywordStore::KeywordStore(QString folder)
    : m_folder(std::move(folder))
{
    // FilePath simply joins folder and file name, so the folder has to end in a slash.
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
    m_keywords = QList<QStringList>(kEditorCategoryCount);
    // m_loaded is the last known content of the files, against which Save compares. Both start
    // empty, so Load has to come before editing; otherwise Save would replace a file with only the
    // newly added keywords.
    m_loaded = m_keywords;
}

QString KeywordStore::FileName(int number)
{
    return QString::number(number) + QStringLiteral("Schaetzung.txt");
}

QString KeywordStore::FilePath(int number) const
{
    return m_folder + FileName(number);
}

// Trimming also removes the carriage return of files with Windows line ends.
QStringList KeywordStore::ParseKeywords(const QByteArray &text)
{
    QStringList keywords;
    for (const QString &line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        const QString keyword = line.trimmed();
        if (!keyword.isEmpty())
            keywords.append(keyword);
    }
    return keywords;
}

// Replaces one list with the file's content, dropping unsaved changes to it. On failure both
// copies keep what they had. An invalid number returns false without setting *error.
bool KeywordStore::Reload(int number, QString *error)
{
    if (number < 1 || number > kEditorCategoryCount)
        return false;
    const TextLanguage german(LangGerman); // the reason goes into vendrel's German windows
    QByteArray bytes;
    QString why;
    const FileReadResult read = readRegularFile(FilePath(number), kMaxFileBytes, bytes, &why);
    // A missing file takes the same path as a readable one and leaves an empty list.
    if (read != FileReadResult::Ok && read != FileReadResult::Missing) {
        if (error)
            *error = fileReadMessage(read, FilePath(number), kMaxFileBytes, why);
        return false;
    }
    const QStringList keywords = ParseKeywords(bytes);
    m_keywords[number - 1] = keywords;
    // The parsed list is remembered, not the raw bytes, so blank lines in a file do not make it
    // count as changed.
    m_loaded[number - 1] = keywords;
    return true;
}

// Stops at the first file that fails: lists before it are already replaced, those from it on keep
// their earlier content.
bool KeywordStore::Load(QString *error)
{
    for (int n = 1; n <= kEditorCategoryCount; ++n) {
        if (!Reload(n, error))
            return false;
    }
    return true;
}

// Goes on after a failed file, so one bad file does not hold back the others. A list that was
// emptied is written as an empty file, not deleted.
bool KeywordStore::Save(QString *error)
{
    const TextLanguage german(LangGerman);
    bool saved = true;
    bool folderTried = false, folderMade = false;
    for (int n = 1; n <= kEditorCategoryCount; ++n) {
        // Reads both lists with at(), so callers editing through Keywords() must not shorten the
        // outer list.
        if (m_keywords.at(n - 1) == m_loaded.at(n - 1))
            continue;
        // The folder is created at most once per call, and only when some list has changed; saving
        // without changes leaves the disk alone.
        if (!std::exchange(folderTried, true))
            folderMade = QDir().mkpath(m_folder);
        QByteArray bytes;
        for (const QString &keyword : m_keywords.at(n - 1))
            bytes += keyword.toUtf8() + '\n';
        // Without the folder the write fails too, and says why.
        QString why;
        if (WriteFileAtomically(FilePath(n), bytes, &why)) {
            // Updated only after a successful write, so a list that failed still differs and is
            // tried again by the next Save.
            m_loaded[n - 1] = m_keywords.at(n - 1);
            continue;
        }
        // saved is still true only at the first failure, so later ones do not overwrite its
        // message. The message names the folder when creating it failed, since that explains the
        // failed write.
        if (saved && error) {
            *error = folderMade ? QStringLiteral("Die Stichwörter konnten nicht gespeichert werden:\n%1").arg(why)
                                : QStringLiteral("Der Ordner %1 für die Stichwörter konnte nicht angelegt werden:\n%2")
                                      .arg(QDir::toNativeSeparators(m_folder), why);
        }
        saved = false;
    }
    return saved;
}

} // namespace vt::editor
