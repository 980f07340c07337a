/*
 * Parses INI text into sections and entries held in file order, answers lookups without regard to
 * case, and writes the whole store back as UTF-8 text. Lookups go through an index of section
 * names, and in larger sections an index of keys; both hold positions in vectors, so whatever
 * erases an element must rebuild them. Loading records whether the file could be read as it was,
 * and saving uses that flag to put such a file aside before replacing it. Comments and lines that
 * are not understood are not stored, so a save drops them.
 */
#include "common/inifile.h"

#include "common/regularfile.h"
#include "common/safefile.h"
#include "common/textcodec.h"

#include <QFileInfo>

namespace vt {

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

namespace {

// Sections with more keys than this get an index of their keys.
constexpr std::size_t kIndexedKeys = 8;

} // namespace

bool IniFile::load(qint64 maxBytes)
{
    // Cleared before reading, so a missing or refused file leaves an empty store and not the
    // previous contents.
    clear();
    m_unreadable = false;
    QByteArray bytes;
    switch (readRegularFile(m_path, maxBytes, bytes)) {
    case FileReadResult::Missing:
        return true;
    case FileReadResult::Ok:
        break;
    default:
        m_unreadable = true;
        return false;
    }
    QString text = decodeText(bytes);
    // The raw bytes are released before parsing, so that a large file is not held in memory twice
    // over.
    bytes.clear();
    // No text holds a NUL: this is binary noise, or UTF-16 without its mark
    // (whose ASCII lines read once the NULs are gone).
    if (text.contains(QChar(0))) {
        // Parsing still goes on, to recover what is legible, but the flag makes load return false
        // even if sections are found.
        m_unreadable = true;
        text.remove(QChar(0));
    }
    if (!loadFromText(text))
        m_unreadable = true;
    return !m_unreadable;
}

// Replaces the whole store but leaves the unreadable flag alone; load sets that from the result.
bool IniFile::loadFromText(const QString &text)
{
    clear();
    Section *current = nullptr;
    bool lines = false;
    const QStringView all(text);
    qsizetype from = 0;
    // The bound includes the end position: text that ends in a line break yields one last empty
    // line, which is skipped, and then from passes the end.
    while (from <= all.size()) {
        qsizetype to = all.indexOf(QLatin1Char('\n'), from);
        if (to < 0)
            to = all.size();
        QStringView line = all.sliced(from, to - from);
        from = to + 1;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        lines = true;
        if (trimmed.startsWith(QLatin1Char('['))) {
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            // Without a closing bracket the name runs to the end of the line, so "[Sdt" and
            // "[Sdt]" both give "Sdt". A header that appears again continues the earlier section.
            current = &ensureSection(trimmed.sliced(1, (close < 0 ? trimmed.size() : close) - 1).trimmed().toString());
            continue;
        }
        // Only the first "=" separates, so "a=b=c" gives key "a" and value "b=c". Lines before the
        // first section header are dropped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || !current)
            continue;
        const QString key = line.first(eq).trimmed().toString();
        // The first occurrence of a key wins, as with the platform's readers.
        if (!key.isEmpty() && !findEntry(*current, key))
            current->add(key, line.sliced(eq + 1).trimmed().toString());
    }
    // Empty text, or text of blank lines and comments alone, counts as a valid empty store.
    return !lines || !m_sections.empty();
}

QString IniFile::toText() const
{
    QString out;
    bool first = true;
    for (const Section &s : m_sections) {
        if (!first)
            out += QLatin1String("\n");
        first = false;
        out += QLatin1Char('[') + s.name + QLatin1String("]\n");
        for (const Entry &e : s.entries)
            out += e.key + QLatin1Char('=') + e.value + QLatin1Char('\n');
    }
    return out;
}

bool IniFile::save(QString *error)
{
    if (m_unreadable) {
        // A file the store could not read is kept as it was, never overwritten.
        const QFileInfo there(m_path);
        if (there.isDir())
            return WriteFileAtomically(m_path, {}, error); // refused, with the reason
        // exists() follows links and is false for a dangling one, hence the separate test for a
        // link.
        if (there.exists() || there.isSymLink()) {
            const QString kept = KeepUnreadableFile(m_path, error);
            if (kept.isEmpty())
                return false;
            ReportKeptFile(m_path, kept);
        }
        // Reset only once the old file is out of the way; if keeping it failed, the next save
        // tries again.
        m_unreadable = false;
    }
    return WriteFileAtomically(m_path, toText().toUtf8(), error, m_ownerOnly);
}

// The unreadable flag survives, so clearing the store does not let the next save overwrite a file
// that must be kept.
void IniFile::clear()
{
    m_sections.clear();
    m_sectionIndex.clear();
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    const auto it = m_sectionIndex.constFind(name.toCaseFolded());
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[*it];
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

// The reference points into a vector: adding another section may move it, so use it before the
// next call.
IniFile::Section &IniFile::ensureSection(const QString &name)
{
    if (Section *s = findSection(name))
        return *s;
    // The size before the append is the position the new section will get.
    m_sectionIndex.insert(name.toCaseFolded(), m_sections.size());
    m_sections.emplace_back();
    m_sections.back().name = name;
    return m_sections.back();
}

const IniFile::Entry *IniFile::findEntry(const Section &section, const QString &key)
{
    // An empty index means a short section, not an empty one, so the entries are searched
    // directly.
    if (section.index.isEmpty()) {
        for (const Entry &e : section.entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return &e;
        return nullptr;
    }
    const auto it = section.index.constFind(key.toCaseFolded());
    return it == section.index.cend() ? nullptr : &section.entries[*it];
}

IniFile::Entry *IniFile::findEntry(Section &section, const QString &key)
{
    return const_cast<Entry *>(findEntry(std::as_const(section), key));
}

// Does not look for duplicates; callers check with findEntry first. With the limit at 8, the ninth
// entry builds the index, and later ones are added to it singly.
void IniFile::Section::add(const QString &key, const QString &value)
{
    entries.push_back({key, value});
    if (!index.isEmpty())
        index.insert(key.toCaseFolded(), entries.size() - 1);
    else if (entries.size() > kIndexedKeys)
        reindex();
}

// Must run after any removal, since the entries behind a removed one move up. A section that has
// shrunk to the limit goes back to plain search.
void IniFile::Section::reindex()
{
    index.clear();
    if (entries.size() <= kIndexedKeys)
        return;
    for (std::size_t i = 0; i < entries.size(); ++i)
        index.insert(entries[i].key.toCaseFolded(), i);
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findEntry(*s, key);
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names << s.name;
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            names << e.key;
    return names;
}

// The default stands in for a missing key only; a key stored with an empty value returns that
// empty value.
QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Section *s = findSection(section);
    const Entry *e = s ? findEntry(*s, key) : nullptr;
    return e ? e->value : def;
}

// Parses in 64 bits and then checks the range, so "$FFFFFFFF" (4294967295) is refused and does not
// wrap to -1, while "$1F" gives 31. On failure *value is left untouched.
bool IniFile::parseInteger(const QString &text, int *value)
{
    QString t = text.trimmed();
    bool ok = false;
    qlonglong v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    if (!ok || v < INT_MIN || v > INT_MAX)
        return false;
    *value = int(v);
    return true;
}

// Words are tried before numbers: "true" and "2" give true, "$0" gives false, and "yes" is refused
// with *value unchanged.
bool IniFile::parseBool(const QString &text, bool *value)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
        *value = true;
        return true;
    }
    if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        *value = false;
        return true;
    }
    int n = 0;
    if (parseInteger(t, &n)) {
        *value = n != 0;
        return true;
    }
    return false;
}

// A missing key reads as empty text, which is no number, so def covers absent and malformed values
// alike.
int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    int v = 0;
    return parseInteger(readString(section, key), &v) ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    bool v = false;
    return parseBool(readString(section, key), &v) ? v : def;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // A value is one line: line breaks would split it into a key of its own.
    QString clean = value;
    // Each break character becomes a space of its own, so a CR LF pair leaves two. Outer spaces
    // stay in memory but are trimmed at the next load.
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Section &s = ensureSection(section);
    if (Entry *e = findEntry(s, key))
        e->value = clean;
    else
        s.add(key, clean);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s || !findEntry(*s, key))
        return;
    std::erase_if(s->entries, [&](const Entry &e) { return e.key.compare(key, Qt::CaseInsensitive) == 0; });
    s->reindex();
}

void IniFile::deleteKeysWithPrefix(const QString &section, const QString &prefix)
{
    Section *s = findSection(section);
    if (!s)
        return;
    // An empty prefix matches every key; the section itself remains, without entries.
    const auto removed = std::erase_if(
        s->entries, [&](const Entry &e) { return e.key.startsWith(prefix, Qt::CaseInsensitive); });
    if (removed)
        s->reindex();
}

void IniFile::eraseSection(const QString &section)
{
    const auto it = m_sectionIndex.constFind(section.toCaseFolded());
    if (it == m_sectionIndex.cend())
        return;
    // The position is read through the iterator, so the erase has to come before the index is
    // cleared. Every later section then moves down by one, which is why the index is rebuilt in
    // full.
    m_sections.erase(m_sections.begin() + qsizetype(*it));
    m_sectionIndex.clear();
    for (std::size_t i = 0; i < m_sections.size(); ++i)
        m_sectionIndex.insert(m_sections[i].name.toCaseFolded(), i);
}

} // namespace vt
