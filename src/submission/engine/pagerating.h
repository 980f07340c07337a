#pragma once

#include <QString>
#include <array>

namespace vt {

// Share of the ASCII capitals "A".."Z" in text, in percent (integer
// division); 0 for an empty text.
int CapitalsPercent(const QString &text);

// Reads the words of text (line breaks count as blanks; separators between
// two quote characters belong to the word) and returns how many of them
// repeat an earlier word, compared in upper case. *words receives the number
// of words.
int SplitWords(const QString &text, const QString &separators, QChar quote, int *words = nullptr);

// One rated element of a page: title, keywords, description or refresh.
struct TRatedElement {
    QString Label;   // "Title", ...
    QString Status;  // "OK", "Error!", ...
    QString Comment; // the remarks, one per line
    QString Text;    // what was rated
    int Words = 0;
    int Length = 0;
    int Points = 0;  // 0..60
};

enum TRatedElementIndex { RatedTitle, RatedKeywords, RatedDescription, RatedRefresh, RatedCount };

// How a page's head fares with search services: up to 60 points for each
// element, 240 in all. Texts are in the active interface language.
struct TPageRating {
    std::array<TRatedElement, RatedCount> Elements;
    int RefreshDelay = -1;

    int Total() const;
    // Total as a percentage with two decimals, e.g. "75.00".
    QString Percentage() const;
    enum Band { BandRed, BandYellow, BandGreen };
    Band OverallBand() const;
    // The overall assessment sentence with the percentage.
    QString OverallText() const;
};

TPageRating RatePage(const QString &title, int refreshDelay, const QString &keywords, const QString &description);

// An element's points as the report shows them: "100.00%".
QString RatingPercentText(int points);

} // namespace vt
