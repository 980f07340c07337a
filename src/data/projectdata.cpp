/*
 * Turns one project into a block of key=value lines between a start and an end line, and reads
 * such a block back. Saving streams the lines straight out; loading finds the block, indexes its
 * lines by key in a TextReader and then asks for each value by name. Both sides must derive the
 * same key prefix from the project name and the same item keys from indexed(). Loading fills a
 * separate project and replaces the object only once everything has parsed, so a failed load
 * leaves it unchanged.
 */
#include "data/projectdata.h"

#include "data/projectproperties.h"
#include "data/sharedtexts.h"

#include <QHash>
#include <QLocale>
#include <QTextStream>
#include <algorithm>

namespace vt {

TStatusbericht *RunStatusReport = nullptr;

// Used on saving and loading, so that the key prefixes agree: "My Site" gives "My_Site". This
// can't be undone, so the loader takes the name from the start line and not from the keys.
QString SpacesToUnderscores(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1Char(' '), QLatin1Char('_'));
}

namespace {

const QString kStartLine = QStringLiteral("/*** Start project info for: ");
const QString kEndLine = QStringLiteral("/*** End project info for: ");
const QString kEndMarker = QStringLiteral("/*** End");
// Day zero of the Delphi date count; at midnight it stands for "no date".
const QDate kNoDate(1899, 12, 30);

// Dates are written in one unambiguous form, so that a file reads the same on
// every machine; files written by earlier versions used the short date and long time
// format of the machine that wrote them, so those forms are read as well.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// An invalid date is written as 1899-12-30 00:00:00 and not left empty, because the reader refuses
// an item whose date is missing.
QString dateText(const QDateTime &date)
{
    return date.isValid() ? date.toString(kDateFormat) : QDateTime(kNoDate, QTime(0, 0)).toString(kDateFormat);
}

// The form this program writes, read without the general date parser,
// which costs several time-zone look-ups per date: a file of thousands of
// projects holds tens of thousands of dates.
std::optional<QDateTime> parseWrittenDate(QStringView t)
{
    // Fixed positions, as in "2021-03-04 05:06:07". The size is tested first, so that the at()
    // calls stay in range.
    if (t.size() != 19 || t.at(4) != QLatin1Char('-') || t.at(7) != QLatin1Char('-') || t.at(10) != QLatin1Char(' ')
        || t.at(13) != QLatin1Char(':') || t.at(16) != QLatin1Char(':'))
        return std::nullopt;
    // Takes ASCII digits only, so a sign or blank that toInt() would accept is refused. Four
    // digits at most can't overflow.
    auto field = [&t](qsizetype at, qsizetype length, int &value) {
        value = 0;
        for (qsizetype i = at; i < at + length; ++i) {
            const char16_t c = t.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        return true;
    };
    int year, month, day, hour, minute, second;
    if (!field(0, 4, year) || !field(5, 2, month) || !field(8, 2, day) || !field(11, 2, hour) || !field(14, 2, minute)
        || !field(17, 2, second))
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Digits alone are not enough: "2021-02-30 00:00:00" gets this far and is stopped here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // A null QDateTime inside the optional means "read, and no date"; nullopt means "not in this
    // form".
    if (date == kNoDate && time == QTime(0, 0))
        return QDateTime();
    const QDateTime parsed(date, time);
    if (!parsed.isValid())
        return std::nullopt; // a local time that does not exist: left to the general parser
    return parsed;
}

// Returns nullopt if no form fits, and a null QDateTime for a stored "no date". The first form
// that fits wins, so the order of the list decides how an ambiguous date is read.
std::optional<QDateTime> parseDate(QStringView text)
{
    if (const auto written = parseWrittenDate(text.trimmed()))
        return written;
    const QString t = text.trimmed().toString();
    QStringList formats{kDateFormat, QStringLiteral("yyyy-MM-ddTHH:mm:ss")};
    const QLocale system = QLocale::system();
    for (auto date : {QLocale::ShortFormat, QLocale::LongFormat}) {
        for (auto time : {QLocale::LongFormat, QLocale::ShortFormat})
            formats << system.dateFormat(date) + QLatin1Char(' ') + system.timeFormat(time);
        formats << system.dateFormat(date);
    }
    // Month-first comes before day-first: unless a system format has matched already, "3/4/2020"
    // is 4 March, while "25/12/2020" has no month 25 and falls through to "d/M/yyyy".
    for (const char *f : {"d.M.yyyy H:mm:ss", "d.M.yyyy", "M/d/yyyy h:mm:ss AP", "M/d/yyyy H:mm:ss", "M/d/yyyy",
                          "d/M/yyyy H:mm:ss", "d/M/yyyy"})
        formats << QString::fromLatin1(f);
    for (const QString &format : std::as_const(formats)) {
        QDateTime parsed = QDateTime::fromString(t, format);
        // Second try with the same format: the locale's parser knows the month and day names of
        // the system language.
        if (!parsed.isValid())
            parsed = system.toDateTime(t, format);
        if (parsed.isValid())
            return parsed == QDateTime(kNoDate, QTime(0, 0)) ? QDateTime() : parsed;
    }
    return std::nullopt;
}

// Names sorted as the text form writes them: alphabetically, ignoring case.
std::vector<const DetailProperty *> sortedDetailProperties()
{
    std::vector<const DetailProperty *> sorted;
    for (const DetailProperty &p : DetailProperties())
        sorted.push_back(&p);
    std::sort(sorted.begin(), sorted.end(), [](const DetailProperty *a, const DetailProperty *b) {
        return a->name.compare(b->name, Qt::CaseInsensitive) < 0;
    });
    return sorted;
}

// Writes the key=value lines that TextReader takes apart again. It holds only a reference, so the
// stream must outlive it.
class TextWriter
{
public:
    explicit TextWriter(QTextStream &stream)
        : m_stream(stream)
    {
    }
    void line(const QString &key, const QString &value) { m_stream << key << '=' << value << '\n'; }
    // QString::number keeps the digits independent of the stream's own locale and number base.
    void number(const QString &key, int value) { line(key, QString::number(value)); }

private:
    QTextStream &m_stream;
};

// The values of one block by key; the first line of a key counts. Only
// lines of the block's prefix ("My_Site.") can hold its values, so keys are
// kept and looked up without it.
class TextReader
{
public:
    // Keys and values are views into the lines, which must outlive the reader.
    TextReader(std::span<const QStringView> block, const QString &prefix)
        : m_lines(block.size()), m_prefix(prefix)
    {
        m_values.reserve(block.size());
        for (QStringView line : block) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // With the prefix "My_Site." (8 characters), "My_Site.Status=2" has its first '=' at
            // 14, giving key "Status" and value "2". An '=' at 8 or before leaves no key.
            if (eq <= prefix.size() || !line.startsWith(prefix))
                continue;
            const QStringView key = line.mid(prefix.size(), eq - prefix.size());
            // insert() would replace an earlier value; this test lets the first line win.
            if (!m_values.contains(key))
                m_values.insert(key, line.mid(eq + 1));
        }
    }

    // A missing key gives an empty text, not an error. toString() copies, so the result may
    // outlive the lines.
    QString text(const QString &key) const { return m_values.value(key).toString(); }
    // A text that recurs from entry to entry, kept once.
    QString shared(const QString &key) { return m_shared.take(text(key)); }

    // A missing key counts as 0, but a key with an empty or non-numeric value fails.
    bool number(const QString &key, int &value)
    {
        const auto it = m_values.constFind(key);
        if (it == m_values.cend()) {
            value = 0;
            return true;
        }
        bool ok = false;
        value = it->trimmed().toInt(&ok);
        return ok || fail(key);
    }

    // Unlike in number(), a missing key is an error here.
    bool date(const QString &key, QDateTime &value)
    {
        const auto it = m_values.constFind(key);
        const auto parsed = it == m_values.cend() ? std::nullopt : parseDate(*it);
        if (!parsed)
            return fail(key);
        value = *parsed;
        return true;
    }

    // A collection's item count; it cannot exceed the lines of the block.
    bool count(const QString &key, int &value)
    {
        if (!number(key, value))
            return false;
        // Missing texts read as empty, so without this limit a TextFiles count of 2000000000 in a
        // ten-line block would add that many empty items.
        return (value >= 0 && value <= m_lines) || fail(key);
    }

    QString error() const { return m_error; }

private:
    // Returns false so that callers can write "ok || fail(key)". The first error is kept, and the
    // prefix is put back so that the message shows the key as it stands in the file.
    bool fail(const QString &key)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("Invalid value of %1").arg(m_prefix + key);
        return false;
    }

    QHash<QStringView, QStringView> m_values;
    SharedTexts m_shared;
    qsizetype m_lines;
    QString m_prefix;
    QString m_error;
};

// Gives "My_Site.Status[0]." on saving and "Status[0]." on loading, where TextReader has already
// cut off the prefix.
QString indexed(const QString &prefix, int index)
{
    return prefix + QLatin1Char('[') + QString::number(index) + QStringLiteral("].");
}

} // namespace

void TVTProjectData::SaveToTextStream(QTextStream &stream) const
{
    // Trimmed because the loader trims the name it finds in the start line; outer blanks would
    // otherwise put the keys under a prefix it doesn't look for.
    const QString prefix = SpacesToUnderscores(ProjectName.trimmed()) + QLatin1Char('.');
    TextWriter out(stream);
    stream << kStartLine << ProjectName << " ***/\n";

    const QString status = prefix + QStringLiteral("AnmeldeStatus");
    // The count stands under the bare collection name, as in "My_Site.AnmeldeStatus=2". The loader
    // relies on it to know how many items to ask for; a missing count reads as an empty
    // collection.
    out.number(status, AnmeldeStatus.Count());
    for (int i = 0; i < AnmeldeStatus.Count(); ++i) {
        const TSDAnmeldeStatusItem &item = AnmeldeStatus.GetItem(i);
        const QString p = indexed(status, i);
        out.number(p + QStringLiteral("Code"), item.Code);
        out.line(p + QStringLiteral("Comment"), item.Comment);
        out.line(p + QStringLiteral("Date"), dateText(item.Date));
        out.number(p + QStringLiteral("Number"), item.Number);
        out.line(p + QStringLiteral("Text"), item.Text);
    }

    out.line(prefix + QStringLiteral("ProjectDescription"), ProjectDescription);

    // The sorting only fixes the order in the file; the loader finds each property by its key.
    for (const DetailProperty *p : sortedDetailProperties()) {
        const QString key = prefix + QStringLiteral("ProjektDetails.") + p->name;
        if (p->isNumber())
            out.number(key, p->number(ProjektDetails));
        else
            out.line(key, p->text(ProjektDetails));
    }

    const QString report = prefix + QStringLiteral("Status");
    out.number(report, Status.Count());
    for (int i = 0; i < Status.Count(); ++i) {
        const TStatusberichtItem &item = Status.GetItem(i);
        const QString p = indexed(report, i);
        out.line(p + QStringLiteral("Date"), dateText(item.Date));
        out.number(p + QStringLiteral("Details.EngineNr"), item.Details.EngineNr);
        out.number(p + QStringLiteral("Details.Fehlercode"), item.Details.Fehlercode);
        out.line(p + QStringLiteral("Details.Fehlermeldung"), item.Details.Fehlermeldung);
        out.line(p + QStringLiteral("Details.PfadAntwortSeite"), item.Details.PfadAntwortSeite);
        out.line(p + QStringLiteral("Details.URLAnmeldeseite"), item.Details.URLAnmeldeseite);
        out.line(p + QStringLiteral("Suchdienst"), item.Suchdienst);
    }

    const QString files = prefix + QStringLiteral("TextFiles");
    out.number(files, TextFiles.Count());
    for (int i = 0; i < TextFiles.Count(); ++i) {
        const QString p = indexed(files, i);
        out.line(p + QStringLiteral("FilePath"), TextFiles.GetItem(i).FilePath);
        out.line(p + QStringLiteral("Title"), TextFiles.GetItem(i).Title);
    }

    stream << kEndLine << ProjectName << " ***/\n";
}

bool TVTProjectData::LoadFromTextStream(std::span<const QStringView> lines, QString *error)
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    size_t start = 0;
    while (start < lines.size() && !lines[start].trimmed().startsWith(QLatin1String("/***")))
        ++start;
    if (start == lines.size())
        return failed(QStringLiteral("No start line"));
    // Without an end line the block runs to the end of the given lines.
    size_t end = start + 1;
    while (end < lines.size() && !lines[end].contains(kEndMarker))
        ++end;

    QString name = lines[start].toString();
    name = name.mid(name.indexOf(QLatin1Char(':')) + 1);
    name = name.left(name.indexOf(QLatin1String("***"))).trimmed();
    const QString prefix = SpacesToUnderscores(name) + QLatin1Char('.');
    TextReader in(lines.subspan(start, end - start), prefix);

    TVTProjectData read;
    read.ProjectName = name;
    read.ProjectDescription = in.text(QStringLiteral("ProjectDescription"));
    // Built once and kept for later projects. Entry k belongs to DetailProperties()[k], so that
    // list must not change its order while the program runs.
    static const std::vector<QString> detailKeys = [] {
        std::vector<QString> keys;
        for (const DetailProperty &p : DetailProperties())
            keys.push_back(QStringLiteral("ProjektDetails.") + p.name);
        return keys;
    }();
    for (size_t k = 0; k < DetailProperties().size(); ++k) {
        const DetailProperty &p = DetailProperties()[k];
        const QString &key = detailKeys[k];
        if (!p.isNumber()) {
            p.setText(read.ProjektDetails, in.text(key));
            continue;
        }
        int value = 0;
        if (!in.number(key, value))
            return failed(in.error());
        p.setNumber(read.ProjektDetails, value);
    }

    int count = 0;
    const QString status = QStringLiteral("AnmeldeStatus");
    if (!in.count(status, count))
        return failed(in.error());
    for (int i = 0; i < count; ++i) {
        TSDAnmeldeStatusItem &item = read.AnmeldeStatus.Add();
        const QString p = indexed(status, i);
        item.Text = in.shared(p + QStringLiteral("Text"));
        item.Comment = in.shared(p + QStringLiteral("Comment"));
        // A failure here drops the items read so far together with the temporary project.
        if (!in.number(p + QStringLiteral("Code"), item.Code) || !in.number(p + QStringLiteral("Number"), item.Number)
            || !in.date(p + QStringLiteral("Date"), item.Date))
            return failed(in.error());
    }

    const QString report = QStringLiteral("Status");
    if (!in.count(report, count))
        return failed(in.error());
    for (int i = 0; i < count; ++i) {
        TStatusberichtItem &item = read.Status.Add();
        const QString p = indexed(report, i);
        item.Suchdienst = in.shared(p + QStringLiteral("Suchdienst"));
        item.Details.Fehlermeldung = in.shared(p + QStringLiteral("Details.Fehlermeldung"));
        item.Details.URLAnmeldeseite = in.shared(p + QStringLiteral("Details.URLAnmeldeseite"));
        item.Details.PfadAntwortSeite = in.text(p + QStringLiteral("Details.PfadAntwortSeite"));
        if (!in.number(p + QStringLiteral("Details.Fehlercode"), item.Details.Fehlercode)
            || !in.number(p + QStringLiteral("Details.EngineNr"), item.Details.EngineNr)
            || !in.date(p + QStringLiteral("Date"), item.Date))
            return failed(in.error());
    }

    const QString files = QStringLiteral("TextFiles");
    if (!in.count(files, count))
        return failed(in.error());
    // Nothing can fail in this loop, as both values are texts and a missing one stays empty.
    for (int i = 0; i < count; ++i) {
        TTextFileItem &item = read.TextFiles.Add();
        item.Title = in.text(indexed(files, i) + QStringLiteral("Title"));
        item.FilePath = in.text(indexed(files, i) + QStringLiteral("FilePath"));
    }

    // The text form doesn't carry these three, so they are taken over from this object before the
    // assignment below would overwrite them.
    read.Geaendert = Geaendert;
    read.URLFehler = URLFehler;
    read.Tag = Tag;
    *this = std::move(read);
    return true;
}

} // namespace vt
