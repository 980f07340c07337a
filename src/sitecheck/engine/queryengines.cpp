/*
 * Turns an engines file into engine records and back, fills a record's address templates for a
 * query, and reads the numbered result links out of the pages fetched. Loading goes from decoded
 * text through sections to a fresh list, which replaces the old one only at the end. For a query,
 * the builder makes one address after another, while the parser looks for the record's markers in
 * each page and tells whether another page is worth fetching. Both refer to the record without
 * copying it and carry state from page to page, so the record must outlive them and each query
 * needs its own pair.
 */
#include "sitecheck/engine/queryengines.h"

#include "common/inifile.h"
#include "common/regularfile.h"
#include "common/safefile.h"
#include "common/stringtable.h"
#include "common/textcodec.h"
#include "sitecheck/engine/htmltext.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

// One section of an engines file, as the platform's in-memory INI text reads
// it: trimmed lines, ";" comments, blanks around the first "=" dropped.
struct IniSection {
    QString name;
    std::vector<std::pair<QString, QString>> entries;

    // Key names match in any case, and the first of several equal keys holds. Null means the key
    // is absent, which readEngine() tells apart from a key with an empty value.
    const QString *value(const QString &key) const
    {
        for (const auto &e : entries)
            if (e.first.compare(key, Qt::CaseInsensitive) == 0)
                return &e.second;
        return nullptr;
    }
};

std::vector<IniSection> parseIni(const QString &text)
{
    std::vector<IniSection> sections;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections.push_back({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        if (sections.empty())
            continue;
        // Only the first "=" divides, so a value keeps its own: "URLNext=a?q=b" gives the key
        // "URLNext" and the value "a?q=b". A line with nothing before the "=" is skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        sections.back().entries.emplace_back(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return sections;
}

bool parseBoolText(const QString &text, bool *value)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        *value = true;
    else if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        *value = false;
    else
        return false;
    return true;
}

// A missing key leaves the field's default, while a key with an empty value overwrites a text
// field: "ParamMark=" clears the "$", after which expand() replaces nothing.
void readEngine(const IniSection &section, TEngineInfo &engine)
{
    engine.Text = section.name;
    auto str = [&](const char *key, QString &field) {
        if (const QString *v = section.value(QLatin1String(key)))
            field = *v;
    };
    str("URL", engine.URL);
    str("URLNext", engine.URLNext);
    str("TitleBegin", engine.TitleBegin);
    str("HostSearch", engine.HostSearch);
    str("MatchesStart", engine.MatchesStart);
    str("MatchesEnd", engine.MatchesEnd);
    str("ParamMark", engine.ParamMark);
    if (const QString *v = section.value(QStringLiteral("Params")))
        engine.Params = CommaTextSplit(*v, TEngines::MaxParams);
    if (const QString *v = section.value(QStringLiteral("ResultsPerPage"))) {
        int n;
        if (IniFile::parseInteger(*v, &n))
            engine.ResultsPerPage = std::clamp(n, 1, 100);
    }
    if (const QString *v = section.value(QStringLiteral("StartNextMatches"))) {
        bool ok = false;
        // The C locale reads a decimal point whatever the system's settings, matching numberText()
        // on saving. Not-a-number has to be refused here, because clamp would let it through into
        // the arithmetic of BuildQueryURL().
        const double d = QLocale::c().toDouble(*v, &ok);
        if (ok && std::isfinite(d))
            engine.StartNextMatches = std::clamp(d, 0.0, 1000.0);
    }
    // An invalid Boolean keeps the default; the rest of the file is still read.
    bool b;
    // b has no initial value; it is read only after parseBoolText() has returned true and so has
    // set it.
    if (const QString *v = section.value(QStringLiteral("ResetCounter")); v && parseBoolText(*v, &b))
        engine.ResetCounter = b;
    if (const QString *v = section.value(QStringLiteral("Selected")); v && parseBoolText(*v, &b))
        engine.Selected = b;
}

QString numberText(double value)
{
    return QLocale::c().toString(value, 'g', 15);
}

bool isKept(uchar c)
{
    return c == '+' || c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void appendHex(QString &out, uchar byte)
{
    static const char digits[] = "0123456789ABCDEF";
    out += QLatin1Char('%');
    out += QLatin1Char(digits[byte >> 4]);
    out += QLatin1Char(digits[byte & 15]);
}

} // namespace

QStringList TEngineInfo::SectionLines(bool WithSelected) const
{
    auto boolText = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    QStringList lines{QLatin1Char('[') + Text + QLatin1Char(']'),
                      QStringLiteral("HostSearch=") + HostSearch,
                      QStringLiteral("MatchesEnd=") + MatchesEnd,
                      QStringLiteral("MatchesStart=") + MatchesStart,
                      QStringLiteral("ParamMark=") + ParamMark,
                      QStringLiteral("Params=") + CommaTextJoin(Params),
                      QStringLiteral("ResetCounter=") + boolText(ResetCounter),
                      QStringLiteral("ResultsPerPage=") + QString::number(ResultsPerPage)};
    if (WithSelected)
        lines << QStringLiteral("Selected=") + boolText(Selected);
    lines << QStringLiteral("StartNextMatches=") + numberText(StartNextMatches)
          << QStringLiteral("TitleBegin=") + TitleBegin << QStringLiteral("URL=") + URL
          << QStringLiteral("URLNext=") + URLNext;
    return lines;
}

// The reference holds only until the next Add(), as a growing vector may move its elements.
TEngineInfo &TEngines::Add()
{
    Items.emplace_back();
    return Items.back();
}

int TEngines::IndexOfText(const QString &Name) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items[i].Text.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TEngines::LoadFromText(const QByteArray &Text)
{
    const std::vector<IniSection> sections = parseIni(decodeText(Text.left(MaxFileBytes)));
    if (sections.empty())
        return false;
    TEngines read;
    for (const IniSection &section : sections) {
        if (read.Count() >= MaxEngines)
            break;
        // Names taken so far are found because readEngine() stores the section name as Text. A
        // repeated section is skipped whole, not merged into the first.
        if (read.IndexOfText(section.name) >= 0)
            continue;
        readEngine(section, read.Add());
    }
    Items = std::move(read.Items);
    return true;
}

bool TEngines::LoadFromFile(const QString &FileName, QString *Error)
{
    auto fail = [&](const QString &why) {
        if (Error)
            *Error = why;
        return false;
    };
    QByteArray bytes;
    const FileReadResult read = readRegularFile(FileName, MaxFileBytes, bytes, Error);
    // Any detail readRegularFile() has left in Error is handed to fileReadReason() before fail()
    // overwrites it; Error itself may be null.
    if (read != FileReadResult::Ok)
        return fail(fileReadReason(read, MaxFileBytes, Error ? *Error : QString()));
    if (!LoadFromText(bytes))
        return fail(StringTable(QStringLiteral("engineseditor")).text(QStringLiteral("NoSearchService")));
    return true;
}

QByteArray TEngines::SaveToText(bool WithSelected) const
{
    QStringList lines;
    for (const TEngineInfo &engine : Items)
        lines += engine.SectionLines(WithSelected);
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

bool TEngines::SaveToFile(const QString &FileName, bool WithSelected, QString *Error) const
{
    return WriteFileAtomically(FileName, SaveToText(WithSelected), Error);
}

QString CommaTextJoin(const QStringList &Lines)
{
    // An empty list joins to empty text, so a list of one empty line needs the quotes to be told
    // apart from it. With more lines the commas show the empty ones.
    if (Lines.size() == 1 && Lines.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    for (const QString &line : Lines) {
        bool quote = false;
        for (QChar c : line)
            if (c.unicode() <= 32 || c == QLatin1Char(',') || c == QLatin1Char('"'))
                quote = true;
        if (quote) {
            QString q = line;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            parts << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            parts << line;
        }
    }
    return parts.join(QLatin1Char(','));
}

QStringList CommaTextSplit(const QString &Text, int MaxItems)
{
    QStringList out;
    const qsizetype n = Text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && Text[i].unicode() <= 32)
            ++i;
    };
    skipBlanks();
    // Each turn uses up at least one character, so the loop ends on any input. A comma is not
    // needed between items: a b,c gives three.
    while (i < n && out.size() < MaxItems) {
        QString item;
        if (Text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (Text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && Text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += Text[i++];
            }
        } else {
            while (i < n && Text[i].unicode() > 32 && Text[i] != QLatin1Char(','))
                item += Text[i++];
        }
        out << item;
        skipBlanks();
        if (i < n && Text[i] == QLatin1Char(',')) {
            ++i;
            skipBlanks();
            // The loop would end here with the last item unread: "a," has to give "a" and an empty
            // item, as CommaTextJoin() wrote them.
            if (i >= n && out.size() < MaxItems)
                out << QString(); // a trailing comma ends in an empty item
        }
    }
    return out;
}

QString EncodeTerm(const QString &Term)
{
    qsizetype b = 0, e = Term.size();
    while (b < e && Term[b].unicode() <= 32)
        ++b;
    while (e > b && Term[e - 1].unicode() <= 32)
        --e;
    const QString trimmed = Term.mid(b, e - b);
    // One charset per term: the engines of the engines file take Windows-1252;
    // a term with a character outside it goes out whole as UTF-8.
    const bool fits = std::all_of(trimmed.cbegin(), trimmed.cend(),
                                  [](QChar c) { return c.unicode() < 128 || windows1252Byte(c.unicode()) != 0; });
    // An é alone fits and goes out as %E9; beside a Ж the whole term turns to UTF-8 and the same é
    // becomes %C3%A9.
    const QByteArray bytes = fits ? toWindows1252(trimmed) : trimmed.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const uchar c = uchar(ch);
        if (c == ' ')
            out += QLatin1Char('+');
        else if (isKept(c))
            out += QLatin1Char(char(c));
        else // control characters too: they never reach a request line
            appendHex(out, c);
    }
    return out;
}

QByteArray URLDecode(const QByteArray &Text)
{
    const std::string decoded = DecodeURL(std::string_view(Text.constData(), size_t(Text.size())));
    return QByteArray(decoded.data(), qsizetype(decoded.size()));
}

TQueryBuilder::TQueryBuilder(const TEngineInfo &Engine, const QString &Term)
    : FEngine(Engine), FEncodedTerm(EncodeTerm(Term)), FPageFactor(Engine.StartNextMatches)
{
}

// Every placeholder is replaced in one pass, so text put in is never searched
// again: a term or value that holds the mark stays as it is.
static QString expand(const QString &Url, const QString &Mark, const QList<QPair<QString, QString>> &Values)
{
    // An empty mark would be found at every position without moving on, and the loop below would
    // not end.
    if (Mark.isEmpty())
        return Url;
    QString out;
    qsizetype pos = 0;
    while (pos < Url.size()) {
        const qsizetype at = Url.indexOf(Mark, pos);
        if (at < 0)
            break;
        out += QStringView(Url).mid(pos, at - pos);
        const qsizetype nameAt = at + Mark.size();
        bool replaced = false;
        // The order of Values decides, not the longest name: with A before AB, "$AB" gives A's
        // value followed by "B". Callers put their built-in names first, so these win over
        // parameters. An empty name is skipped, since it would match behind every mark.
        for (const auto &[name, value] : Values) {
            if (!name.isEmpty() && QStringView(Url).mid(nameAt).startsWith(name)) {
                out += value;
                pos = nameAt + name.size();
                replaced = true;
                break;
            }
        }
        // An unknown placeholder stays in the address. Only the mark is stepped over, so a second
        // one right behind it still counts: "$$SEARCHTERM" gives "$" and the term.
        if (!replaced) {
            out += Mark;
            pos = nameAt;
        }
    }
    out += QStringView(Url).mid(pos);
    return out;
}

static QList<QPair<QString, QString>> paramValues(const QStringList &Params)
{
    QList<QPair<QString, QString>> values;
    for (const QString &line : Params) {
        // "lang=en" gives the name "lang" and the value "en"; a line without "=" gets an empty
        // value, which removes its placeholder from the address.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        values.append({eq < 0 ? line : line.left(eq), eq < 0 ? QString() : line.mid(eq + 1)});
    }
    return values;
}

QString TQueryBuilder::BuildFirstPageURL() const
{
    QList<QPair<QString, QString>> values{{QStringLiteral("SEARCHTERM"), FEncodedTerm}};
    values += paramValues(FEngine.Params);
    return expand(FEngine.URL, FEngine.ParamMark, values);
}

QString TQueryBuilder::BuildQueryURL()
{
    // PERPAGE carries the page size times the factor, taken before the factor moves on. With 10
    // per page and a factor of 1, successive calls give 10, 20, 30; from 0 they give 0, 10, 20.
    const double perPage = std::nearbyint(double(FEngine.ResultsPerPage) * FPageFactor);
    QList<QPair<QString, QString>> values{{QStringLiteral("SEARCHTERM"), FEncodedTerm},
                                          {QStringLiteral("PERPAGE"), QString::number(qint64(perPage))}};
    values += paramValues(FEngine.Params);
    const QString url = expand(FEngine.URLNext, FEngine.ParamMark, values);
    // A whole factor grows by 1, a fractional one doubles: 0.5 goes to 1, 2, 3, while 0.1 goes to
    // 0.2, 0.4, 0.8, 1.6.
    FPageFactor = std::trunc(FPageFactor) >= FPageFactor ? FPageFactor + 1 : FPageFactor * 2;
    if (FPageFactor == 0)
        FPageFactor = 1;
    // The cap keeps the product far inside qint64: at 100 results a page it is 1e11 at most.
    FPageFactor = std::min(FPageFactor, 1e9);
    return url;
}

unsigned LinkKindsOfDomains(const QString &DomainsText)
{
    unsigned kinds = 0;
    if (DomainsText.contains(QLatin1String("http:")))
        kinds |= LinkHttp;
    if (DomainsText.contains(QLatin1String("ftp:")))
        kinds |= LinkFtp;
    if (DomainsText.contains(QLatin1String("mailto:")))
        kinds |= LinkMailto;
    return kinds;
}

TResultPageParser::TResultPageParser(const TEngineInfo &Engine, int SearchMatches, unsigned LinkKinds)
    : FEngine(Engine), FSearchMatches(std::max(1, SearchMatches)), FKinds(LinkKinds)
{
}

// The number goes in before decoding, which then turns "+" into a blank and %XX into a byte:
// "(*)+" for result 3 becomes "(3) ". An empty template gives an empty marker, which ParsePage()
// treats as not found.
QByteArray TResultPageParser::marker(int N) const
{
    QString m = FEngine.TitleBegin;
    m.replace(QLatin1Char('*'), QString::number(N));
    return URLDecode(m.toUtf8());
}

QString LinkText(const QByteArray &Bytes)
{
    QString text = decodeText(Bytes);
    text.removeIf([](QChar c) { return c.unicode() < 32 || c.unicode() == 127 || (c.unicode() >= 128 && c.unicode() < 160); });
    return text;
}

bool TResultPageParser::ParsePage(const QByteArray &Page, const std::atomic<bool> *Stop)
{
    auto stopped = [Stop] { return Stop && Stop->load(); };
    const int c0 = MatchCount();
    // An engine with ResetCounter numbers each page from 1; otherwise the numbers run on, so after
    // 10 results the next page is searched for 11.
    int n = FEngine.ResetCounter ? 1 : MatchCount() + 1;

    const QByteArray start = FEngine.MatchesStart.toUtf8();
    const qsizetype at = start.isEmpty() ? -1 : Page.indexOf(start);
    // Results begin right after the marker; without it, at the page's start.
    qsizetype pos = at < 0 ? 0 : at + start.size();

    // Next occurrences of the link kinds and of ">", found once and reused
    // while the reading position has not passed them: one pass over the page.
    static const QByteArray kindNames[3] = {"http", "ftp", "mailto"};
    // pos only grows during the loop, so a cached position at or beyond it is still the next one,
    // and -1 stays final. Without the cache, a page lacking one kind would be searched to its end
    // again for every result.
    qsizetype nextKind[3] = {-2, -2, -2}; // -2: not searched yet, -1: none left
    qsizetype nextGt = -2;
    auto nextOf = [&](qsizetype &cache, auto find) {
        if (cache == -1)
            return cache;
        if (cache < pos)
            cache = find();
        return cache;
    };

    QByteArray m = marker(n);
    qsizetype found = m.isEmpty() ? -1 : Page.indexOf(m, pos);
    while (!stopped() && found >= 0) {
        pos = found + m.size();
        qsizetype linkAt = -1;
        for (int k = 0; k < 3; ++k) {
            // Bit k of the mask belongs to kindNames[k], so the names must keep the order of
            // TLinkKind: 1 http, 2 ftp, 4 mailto.
            if (!(FKinds & (1u << k)))
                continue;
            const qsizetype p = nextOf(nextKind[k], [&] { return Page.indexOf(kindNames[k], pos); });
            if (p >= 0 && (linkAt < 0 || p < linkAt))
                linkAt = p;
        }
        QByteArray link;
        if (linkAt < 0) {
            // No link of a wanted kind is left on the page. The result still counts, with an empty
            // text, and with pos at the end no further marker is found.
            pos = Page.size();
        } else {
            pos = linkAt;
            const qsizetype gt = nextOf(nextGt, [&] { return Page.indexOf('>', pos); });
            link = Page.mid(pos, (gt < 0 ? Page.size() : gt) - pos);
            if (link.endsWith('"'))
                link.chop(1);
        }
        FLinks << LinkText(URLDecode(link));
        if (stopped())
            break;
        if (OnMatch)
            OnMatch(MatchCount());
        // The limit covers all pages read by this parser, not just the current one.
        if (MatchCount() >= FSearchMatches)
            return false;
        m = marker(++n);
        found = m.isEmpty() ? -1 : Page.indexOf(m, pos);
    }
    // Another page is wanted only if this one added results, which ends a query at a page without
    // any. With ResetCounter the total must also be a multiple of the page size: 20 results at 10
    // a page go on, 17 mean the last page was short. The lower bound of 1 avoids a division by
    // zero.
    const int perPage = std::max(1, FEngine.ResultsPerPage);
    return !stopped() && MatchCount() > 0 && MatchCount() != c0
        && (!FEngine.ResetCounter || MatchCount() % perPage == 0);
}

} // namespace vt
