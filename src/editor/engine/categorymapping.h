#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vt::editor {

// One program category in the mapping: what the service sends for it.
struct TCategoryEntry {
    int Number = 0;       // 1..146
    QString Name;         // German name with the English one in brackets
    int OptionIndex = -1; // position of the chosen option in the option lists; -1 none
    QString OptionText;
    QString OptionValue;  // what dbc stores
};

// The name of category 1..146 as the mapping dialog lists it.
QString EditorCategoryName(int number);

// The category table of the mapping dialog: 146 entries and the options of
// the SELECT field being mapped.
class CategoryMapping
{
public:
    CategoryMapping();
    void Reset();

    void SetOptions(const QStringList &texts, const QStringList &values);
    const QStringList &OptionTexts() const { return m_texts; }
    const QStringList &OptionValues() const { return m_values; }

    // Takes the stored values of categories 1..146. With options, a value
    // that is not among them gets "#" in front; the result says whether any did.
    bool SetStoredValues(const QStringList &values);
    // Every distinct stored value, in order of first use (the value list
    // when there is no SELECT field).
    static QStringList DistinctValues(const QStringList &values);

    const QList<TCategoryEntry> &Entries() const { return m_entries; }
    // Chooses option index for category number (1..146).
    void ChooseOption(int number, int index);
    // The values of categories 1..146 as dbc stores them.
    QStringList Values() const;

    // For each category and each of its keywords in order, the first option
    // text that contains the keyword (case-insensitive) is chosen, its value
    // and its text; a later matching keyword wins. Blank keywords match
    // nothing.
    void Estimate(const QList<QStringList> &keywords);
    // The general groups: choice per group (-1 none), applied in group order.
    void ApplyGroups(const QList<int> &choices);
    // The option texts appended to each category's keywords.
    void Learn(QList<QStringList> &keywords) const;

private:
    QList<TCategoryEntry> m_entries;
    QStringList m_texts;
    QStringList m_values;
};

// The general-category groups: label and the categories they set.
struct TCategoryGroup {
    const char *Label;
    const char *BoxName;
    QList<int> Categories;
};
const QList<TCategoryGroup> &GeneralCategoryGroups();

// The keyword files: folder "Schaetzung" in the database folder, one file
// "<n>Schaetzung.txt" per category, one keyword per line. A missing file
// counts as empty; only changed lists are written, each atomically.
class KeywordStore
{
public:
    explicit KeywordStore(QString folder);
    static QString FileName(int number);
    QString FilePath(int number) const;
    // Far above what learning writes; a bigger file is refused, not cut.
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

    // Reads all 146; false with *error (what the user is told in German,
    // naming the file) when a file exists but is refused or cannot be read.
    bool Load(QString *error = nullptr);
    bool Reload(int number, QString *error = nullptr);
    const QList<QStringList> &Keywords() const { return m_keywords; }
    QList<QStringList> &Keywords() { return m_keywords; }
    // Writes the lists that differ from the files; false when one failed,
    // with *error telling the first failure in German, with its reason.
    bool Save(QString *error = nullptr);

    // One keyword per line, blank lines and surrounding blanks dropped.
    static QStringList ParseKeywords(const QByteArray &text);

private:
    QString m_folder;
    QList<QStringList> m_keywords;
    QList<QStringList> m_loaded;
};

} // namespace vt::editor
