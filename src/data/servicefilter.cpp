/*
 * Builds the WHERE condition of a service filter, its SQL text and bound values growing side by
 * side. toSql starts with the kinds and narrows them criterion by criterion through
 * SqlCondition::both, where an empty condition means no restriction. The placeholders are
 * positional, so text and values have to be joined in the same order.
 */
#include "data/servicefilter.h"

#include <QStringList>

namespace vt {

ServiceFilter UserFilter;

SqlCondition SqlCondition::both(const SqlCondition &a, const SqlCondition &b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return {QLatin1Char('(') + a.text + QStringLiteral(" AND ") + b.text + QLatin1Char(')'), a.values + b.values};
}

namespace {

// "(column IN (?, ?, ...))" with the values bound.
SqlCondition inList(const QString &column, const QVariantList &values)
{
    // No values give no condition; callers rely on this to skip a criterion with nothing chosen.
    if (values.isEmpty())
        return {};
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    return {QLatin1Char('(') + column + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + QStringLiteral("))"),
            values};
}

} // namespace

SqlCondition KindCondition(quint8 kinds)
{
    QVariantList codes;
    if (kinds & ServiceFilter::Directories)
        codes << QString::fromLatin1(kKindDirectory);
    if (kinds & ServiceFilter::SearchEngines)
        codes << QString::fromLatin1(kKindSearchEngine);
    if (kinds & ServiceFilter::Others)
        codes << QString::fromLatin1(kKindOther);
    return inList(QStringLiteral("Kategorie"), codes);
}

SqlCondition ServiceFilter::toSql() const
{
    SqlCondition result = KindCondition(criteria);
    if (criteria & NeverSubmitted)
        result = SqlCondition::both(result, {QStringLiteral("(ZuletztRegistriert IS NULL)"), {}});
    if (criteria & RatedAboveOne)
        result = SqlCondition::both(result, {QStringLiteral("(Bewertung > 1)"), {}});
    if ((criteria & SubmittedOnOrBefore) && submittedOnOrBefore.isValid()) {
        // Dates are stored as ISO text, which sorts like the dates; anything
        // before the next day is on or before the chosen one.
        const QString nextDay = submittedOnOrBefore.addDays(1).toString(Qt::ISODate);
        // 2004-05-06 binds "2004-05-07": "2004-05-06T23:59:59" sorts below it and passes,
        // "2004-05-07T00:00:00" is longer and does not. A NULL date fails the comparison, so
        // services never submitted drop out.
        result = SqlCondition::both(result, {QStringLiteral("(ZuletztRegistriert < ?)"), {nextDay}});
    }
    if (criteria & Countries) {
        QVariantList rows;
        for (int row : countries)
            rows << row;
        SqlCondition country = inList(QStringLiteral("CodeFuerFlagge"), rows);
        // The list holds at least this row here, so country.text is not empty and the OR has a
        // left side.
        if (countries.contains(kCountryNotKnown))
            country.text = QLatin1Char('(') + country.text + QStringLiteral(" OR (CodeFuerFlagge IS NULL))");
        result = SqlCondition::both(result, country);
    }
    return result;
}

} // namespace vt
