#include "common/inifile.h"

#include "common/textcodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vt {

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

bool IniFile::load(qint64 maxBytes)
{
    m_sections.clear();
    if (!QFileInfo::exists(m_path))
        return true;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return false;
    // One byte more than allowed tells a file that grew meanwhile, or a
    // device without a size, from one within the limit.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxBytes)
        return false;
    loadFromText(decodeText(bytes));
    return true;
}

void IniFile::loadFromText(const QString &text)
{
    m_sections.clear();
    Section *current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            const int close = trimmed.indexOf(QLatin1Char(']'));
            const QString name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
            current = &ensureSection(name);
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || !current)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        const QString value = line.mid(eq + 1).trimmed();
        // The first occurrence of a key wins, as with the platform's readers.
        if (!findEntry(*current, key)) {
            current->index.insert(key.toCaseFolded(), current->entries.size());
            current->entries.push_back({key, value});
        }
    }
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

bool IniFile::save() const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = toText().toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

IniFile::Section &IniFile::ensureSection(const QString &name)
{
    if (Section *s = findSection(name))
        return *s;
    m_sections.emplace_back();
    m_sections.back().name = name;
    return m_sections.back();
}

const IniFile::Entry *IniFile::findEntry(const Section &section, const QString &key)
{
    const auto it = section.index.constFind(key.toCaseFolded());
    return it == section.index.cend() ? nullptr : &section.entries[*it];
}

IniFile::Entry *IniFile::findEntry(Section &section, const QString &key)
{
    return const_cast<Entry *>(findEntry(std::as_const(section), key));
}

void IniFile::Section::reindex()
{
    index.clear();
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

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Section *s = findSection(section);
    const Entry *e = s ? findEntry(*s, key) : nullptr;
    return e ? e->value : def;
}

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
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Section &s = ensureSection(section);
    if (Entry *e = findEntry(s, key)) {
        e->value = clean;
        return;
    }
    s.index.insert(key.toCaseFolded(), s.entries.size());
    s.entries.push_back({key, clean});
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
    const auto removed = std::erase_if(
        s->entries, [&](const Entry &e) { return e.key.startsWith(prefix, Qt::CaseInsensitive); });
    if (removed)
        s->reindex();
}

void IniFile::eraseSection(const QString &section)
{
    std::erase_if(m_sections, [&](const Section &s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
}

} // namespace vt
