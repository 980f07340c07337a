#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

namespace vt {

// A condition for a WHERE clause: SQL text with "?" placeholders and the
// values bound to them, in order. The text is made only of fixed column
// names and operators; every value from a user or a file is bound.
struct SqlCondition {
    QString text;
    QVariantList values;

    bool isEmpty() const { return text.isEmpty(); }
    // "(a AND b)", or the one that is not empty.
    static SqlCondition both(const SqlCondition &a, const SqlCondition &b);
};

// The kinds of service as the column Kategorie stores them.
inline constexpr const char *kKindSearchEngine = "S";
inline constexpr const char *kKindDirectory = "V";
inline constexpr const char *kKindOther = "A";

// The user's service filter, as the filter dialog sets it. Its criteria are
// the dialog's check boxes, one bit each.
struct ServiceFilter {
    enum Criterion : quint8 {
        Directories = 0x01,
        SearchEngines = 0x02,
        Others = 0x04,
        NeverSubmitted = 0x08,
        RatedAboveOne = 0x10,      // the "top" services: Bewertung > 1
        SubmittedOnOrBefore = 0x20, // ZuletztRegistriert on or before submittedOnOrBefore
        Countries = 0x40,          // CodeFuerFlagge one of countries
    };
    // The country row "Not known"; a service without a flag code counts as
    // one (vendrel sets only the country's name).
    static constexpr int kCountryNotKnown = 54;
    static constexpr quint8 kKinds = Directories | SearchEngines | Others;

    quint8 criteria = 0;
    QDate submittedOnOrBefore;
    QList<int> countries; // rows of the filter dialog's country list (1..54)

    // No condition at all: the filter lets every service through.
    bool isEmpty() const { return toSql().isEmpty(); }
    // Kinds are joined with OR, the other criteria with AND. A country
    // criterion without countries, or a date criterion without a date, adds
    // nothing.
    SqlCondition toSql() const;

    bool operator==(const ServiceFilter &) const = default;
};

// A condition that keeps only the given kinds (ServiceFilter kind bits);
// empty when no kind is given.
SqlCondition KindCondition(quint8 kinds);

// The filter of the service list (conditions, never a text of SQL); set by
// the filter dialog, applied by the database module when its user-filter flag
// is set. Held by the UI thread only.
extern ServiceFilter UserFilter;

} // namespace vt
