#pragma once

// Search-engine definitions and what is built from them: the engines file,
// the query addresses and the reading of result pages. Both query tools (the
// popularity checker and the Ranking Analyzer) use these; they differ only in
// whether an engine carries the "Selected" flag and in which kinds of result
// link they take.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

namespace vt {

struct TEngineInfo {
    QString Text = QStringLiteral("Unknown");
    QString URL;
    QString URLNext;
    QString TitleBegin;
    QString HostSearch;
    QString MatchesStart;
    QString MatchesEnd;
    QStringList Params;
    QString ParamMark = QStringLiteral("$");
    int ResultsPerPage = 10;
    double StartNextMatches = 0;
    bool ResetCounter = false;
    bool Selected = false;

    // The lines of this engine's section ("[Text]" first), keys in
    // alphabetical order. WithSelected: the popularity checker's variant.
    QStringList SectionLines(bool WithSelected) const;
};

// An engines file is outside input: it is read with caps on its size, on the
// number of engines and on every engine's parameter lines.
class TEngines
{
public:
    static constexpr qsizetype MaxFileBytes = 1024 * 1024;
    static constexpr int MaxEngines = 500;
    static constexpr int MaxParams = 100;

    std::vector<TEngineInfo> Items;

    TEngineInfo &Add();
    int IndexOfText(const QString &Name) const;
    int Count() const { return int(Items.size()); }

    // Reads INI text. Without any section the list stays as it was and the
    // result is false; otherwise the list is replaced, the first of several
    // sections with the same name (ignoring case) holding.
    bool LoadFromText(const QByteArray &Text);
    // False with Error set when the file is missing, too large or holds no
    // engine; the list then stays as it was.
    bool LoadFromFile(const QString &FileName, QString *Error = nullptr);
    QByteArray SaveToText(bool WithSelected) const;
    // Atomic: a failed save leaves the old file.
    bool SaveToFile(const QString &FileName, bool WithSelected, QString *Error = nullptr) const;
};

// Comma text of a string list: quoted where a line holds a blank, a control
// character, a comma or a double quote; reading splits at commas and at
// blanks outside quotes.
QString CommaTextJoin(const QStringList &Lines);
QStringList CommaTextSplit(const QString &Text, int MaxItems = 100000);

// The search term for a query address: trimmed, blanks as "+", every byte
// but ASCII letters, digits, "+" and "-" as %XX, each byte encoded once. The
// bytes are Windows-1252, or UTF-8 for the whole term when a character has no
// Windows-1252 byte, so a term never mixes two charsets.
QString EncodeTerm(const QString &Term);
// "%" + two hex digits becomes that byte, "+" a blank; a "%" without two hex
// digits is copied as it is.
QByteArray URLDecode(const QByteArray &Text);

// The addresses of one query: the first page, then each further page.
class TQueryBuilder
{
public:
    TQueryBuilder(const TEngineInfo &Engine, const QString &Term);
    QString BuildFirstPageURL() const;
    QString BuildQueryURL(); // advances the page factor
    double PageFactor() const { return FPageFactor; }

private:
    const TEngineInfo &FEngine;
    QString FEncodedTerm;
    double FPageFactor;
};

// Which kinds of result link a reader takes.
enum TLinkKind : unsigned { LinkHttp = 1, LinkFtp = 2, LinkMailto = 4, AllLinkKinds = 7 };
// The Ranking Analyzer takes a kind only when its domain text names it.
unsigned LinkKindsOfDomains(const QString &DomainsText);

// Reads the numbered result links of an engine's pages, one page after the
// other, in one pass over each page.
class TResultPageParser
{
public:
    TResultPageParser(const TEngineInfo &Engine, int SearchMatches, unsigned LinkKinds = AllLinkKinds);

    // Appends the links found; true when a further page is to be fetched.
    // Stop (may be null) is looked at between results.
    bool ParsePage(const QByteArray &Page, const std::atomic<bool> *Stop = nullptr);

    int MatchCount() const { return int(FLinks.size()); }
    const QStringList &Links() const { return FLinks; }

    // Called with the new count after each result taken, unless stopped.
    std::function<void(int Count)> OnMatch;

private:
    QByteArray marker(int N) const;
    const TEngineInfo &FEngine;
    int FSearchMatches;
    unsigned FKinds;
    QStringList FLinks;
};

// A result link as text: bytes read as UTF-8 when valid, else Windows-1252;
// control characters removed.
QString LinkText(const QByteArray &Bytes);

} // namespace vt
