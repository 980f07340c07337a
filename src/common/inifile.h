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
// atomic: a failed save leaves the previous file in place.
class IniFile
{
public:
    explicit IniFile(QString path = {});

    const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    // Reads the file. A missing file is an empty store and no failure;
    // false means the file exists but could not be read, or is longer than
    // maxBytes (then it is not read at all and the store stays empty).
    static constexpr qint64 kDefaultMaxBytes = 16 * 1024 * 1024;
    bool load(qint64 maxBytes = kDefaultMaxBytes);
    // Parses text as if it had been read from a file.
    void loadFromText(const QString &text);
    bool save() const;
    QString toText() const;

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
    void clear() { m_sections.clear(); }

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
        // Case-folded key to its place in entries, so that large stores
        // read and write in linear time.
        QHash<QString, std::size_t> index;
        void reindex();
    };

    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    Section &ensureSection(const QString &name);
    static const Entry *findEntry(const Section &section, const QString &key);
    static Entry *findEntry(Section &section, const QString &key);

    QString m_path;
    std::vector<Section> m_sections;
};

} // namespace vt
