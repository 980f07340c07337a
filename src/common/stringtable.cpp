/*
 * Looks up interface texts by id and language. Each table is parsed from its resource at first use
 * and then shared through a cache. A lookup without a given language takes that of the thread's
 * innermost TextLanguage, or else the dispatcher's active one. The dispatcher also keeps Qt's
 * default locale in step.
 */
#include "common/stringtable.h"

#include "common/textcodec.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace vt {

LanguageDispatcher &LanguageDispatcher::instance()
{
    static LanguageDispatcher dispatcher;
    return dispatcher;
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    if (language < LangEnglish || language > LangFrench)
        language = LangEnglish;
    // Compared before m_language is overwritten; listeners are told only of a real change.
    const bool changed = language != m_language;
    m_language = language;
    // Also when the language stays: at start the default locale is still the
    // machine's.
    applyLocale();
    if (changed)
        emit languageChanged(language);
}

void LanguageDispatcher::pinLocale(int language)
{
    // 0 lifts the pin, and the locale follows the active language again.
    m_pinnedLocale = language;
    applyLocale();
}

QLocale LanguageDispatcher::localeOf(int language)
{
    switch (language) {
    case LangGerman: return QLocale(QLocale::German, QLocale::Germany);
    case LangFrench: return QLocale(QLocale::French, QLocale::France);
    default: return QLocale(QLocale::English, QLocale::UnitedKingdom);
    }
}

void LanguageDispatcher::applyLocale() const
{
    QLocale::setDefault(localeOf(m_pinnedLocale ? m_pinnedLocale : m_language));
}

namespace {

// One value per thread, so a TextLanguage in one thread leaves the texts of the others alone.
thread_local int t_textLanguage = 0;

QString unescape(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        // A backslash at the very end has nothing to escape and is kept. Before any letter but n
        // and t it is dropped, so "\x" gives "x" and a doubled one gives a single.
        if (c == QLatin1Char('\\') && i + 1 < field.size()) {
            const QChar n = field.at(++i);
            if (n == QLatin1Char('n'))
                out += QLatin1Char('\n');
            else if (n == QLatin1Char('t'))
                out += QLatin1Char('\t');
            else
                out += n;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

TextLanguage::TextLanguage(int language)
    : m_previous(t_textLanguage)
{
    t_textLanguage = language;
}

TextLanguage::~TextLanguage()
{
    // Restoring the previous value makes nesting work, provided the objects end in reverse order
    // in the thread that made them, as local variables do.
    t_textLanguage = m_previous;
}

int TextLanguage::current()
{
    return t_textLanguage;
}

QHash<QString, StringTable::Row> StringTable::parse(const QString &content, QStringList *order)
{
    QHash<QString, Row> rows;
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The line is split before escapes are resolved, so a tab inside a text must be written as
        // "\t".
        const QStringList fields = line.split(QLatin1Char('\t'));
        const QString id = fields.value(0).trimmed();
        if (id.isEmpty())
            continue;
        Row row;
        // Columns that are missing read as empty, so a row with English alone is valid.
        for (int i = 0; i < 3; ++i)
            row.texts[i] = unescape(fields.value(i + 1));
        // Checked before the insert: a repeated id keeps its first place in the order, while its
        // later texts win.
        if (order && !rows.contains(id))
            order->append(id);
        rows.insert(id, row);
    }
    return rows;
}

std::shared_ptr<const StringTable::Data> StringTable::load(const QString &name)
{
    // Tables are read once and then shared read-only, also by worker threads.
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const Data>> cache;
    // Held while the table is read, so two threads cannot parse the same one twice.
    QMutexLocker lock(&mutex);
    if (auto it = cache.constFind(name); it != cache.constEnd())
        return *it;
    auto data = std::make_shared<Data>();
    QFile file(QStringLiteral(":/strings/%1.tsv").arg(name));
    if (file.open(QIODevice::ReadOnly))
        data->rows = parse(decodeText(file.readAll()), &data->order);
    // A resource that cannot be opened is cached as an empty table, and its lookups return the
    // ids.
    cache.insert(name, data);
    return data;
}

StringTable::StringTable(const QString &name)
    : m_name(name)
    , m_data(load(name))
{
}

QString StringTable::text(const QString &id) const
{
    const int language = TextLanguage::current();
    return text(id, language ? language : LanguageDispatcher::instance().activeLanguage());
}

QString StringTable::text(const QString &id, int language) const
{
    const auto it = m_data->rows.constFind(id);
    if (it == m_data->rows.constEnd())
        return id;
    if (language < LangEnglish || language > LangFrench)
        language = LangEnglish;
    const QString &t = it->texts[language - 1];
    return t.isEmpty() ? it->texts[0] : t;
}

bool StringTable::contains(const QString &id) const
{
    return m_data->rows.contains(id);
}

QStringList StringTable::ids() const
{
    return m_data->order;
}

} // namespace vt
