#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace vt {

// An INI file with the semantics the program's stores have always had:
// section and key names are compared without regard to case, a value is the
// rest of its line after the first "=" (trimmed, never unescaped), and the
// order of sections and keys is kept as read or first written. Saving is
// atomic: a failed save leaves the previous file in place. Sections and keys
// are found through indexes, so that stores of any size read and write in
// time that grows with the file.
class IniFile
{
public:
    explicit IniFile(QString path = {});

    const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    // Reads the file. A missing file is an empty store and no failure.
    // False means the file is there but cannot be read as it is: it is no
    // regular file, cannot be opened or is longer than maxBytes (then nothing
    // is read), or it holds bytes no text has (NUL: binary noise, UTF-16
    // without its mark) or lines of which not one is a section; what can be
    // read of those is in the store. Either way the next save keeps the file.
    static constexpr qint64 kDefaultMaxBytes = 16 * 1024 * 1024;
    bool load(qint64 maxBytes = kDefaultMaxBytes);
    // Parses text as if it had been read from a file; false when it holds
    // lines but not one section.
    bool loadFromText(const QString &text);
    // Writes the store. When the last load found a file it could not read,
    // that file is first kept under a dated name (KeepUnreadableFile) and the
    // user is told where (ReportKeptFile); when it cannot be kept, nothing is
    // written. On failure *error names the file and the writer's reason.
    bool save(QString *error = nullptr);
    QString toText() const;
    // The file at path is to be kept before the next save replaces it.
    void markUnreadable() { m_unreadable = true; }
    // The saved file may be read by its owner alone.
    void setOwnerOnly(bool ownerOnly) { m_ownerOnly = ownerOnly; }

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    // Decimal, or hexadecimal with a leading "$" or "0x"; anything else gives def.
    int readInteger(const QString &section, const QString &key, int def) const;
    // "TRUE"/"FALSE" in any case, or a number (non-zero is true); anything else gives def.
    bool readBool(const QString &section, const QString &key, bool def) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    void deleteKey(const QString &section, const QString &key);
    // Deletes every key of the section that starts with prefix (case ignored).
    void deleteKeysWithPrefix(const QString &section, const QString &prefix);
    void eraseSection(const QString &section);
    void clear();

    static bool parseInteger(const QString &text, int *value);
    static bool parseBool(const QString &text, bool *value);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
        // Case-folded key to its place in entries, kept only for sections
        // of many keys: most sections hold a few, which a look through finds
        // as fast, and an index for each would take several times the
        // file's size in memory.
        QHash<QString, std::size_t> index;
        void add(const QString &key, const QString &value);
        void reindex();
    };

    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    Section &ensureSection(const QString &name);
    static const Entry *findEntry(const Section &section, const QString &key);
    static Entry *findEntry(Section &section, const QString &key);

    QString m_path;
    std::vector<Section> m_sections;
    // Case-folded section name to its place in m_sections.
    QHash<QString, std::size_t> m_sectionIndex;
    bool m_unreadable = false;
    bool m_ownerOnly = false;
};

} // namespace vt
