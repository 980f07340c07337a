/*
 * Turns one service record into the display texts of the details dialog. DescribeService fills the
 * fields one after another, and its helpers choose string table entries from the record's values,
 * with a fallback where a value is missing or unknown. The texts follow the interface language
 * active at the time of the call, so they must be built again after a language change. Both link
 * addresses pass through OpenableServiceAddress.
 */
#include "submission/engine/servicedetails.h"

#include "common/format.h"
#include "common/globvars.h"
#include "common/lists.h"
#include "common/stringtable.h"
#include "data/servicefilter.h"
#include "submission/engine/filtercountries.h"

#include <QLocale>
#include <QUrl>
#include <cmath>

namespace vt {

namespace {

QString tx(const char *id)
{
    return StringTable(QStringLiteral("detailszumsuchdienst")).text(QString::fromLatin1(id));
}

QString countryText(const QString &land)
{
    if (land.trimmed().isEmpty())
        return tx("ST_1");
    const int column = ListColumnForInterface(LanguageDispatcher::instance().activeLanguage());
    for (int row = 1; row <= kFilterCountryCount; ++row) {
        if (FilterCountryCode(row).compare(land, Qt::CaseInsensitive) == 0)
            return QStringLiteral("%1 (%2)").arg(FilterCountryName(row, column), land.toUpper());
    }
    // A code that matches no row of the country list is shown as it is stored.
    return land;
}

QString categoryText(const QString &kind)
{
    if (kind == QLatin1String(kKindSearchEngine))
        return tx("ST_2");
    if (kind == QLatin1String(kKindDirectory))
        return tx("ST_3");
    if (kind == QLatin1String(kKindOther))
        return tx("ST_4");
    return tx("ST_5");
}

QString rankingText(std::optional<int> rating)
{
    static const char *const texts[] = {"ST_10", "ST_11", "ST_12", "ST_13", "ST_14"};
    // The rating is the index into texts, so this range must match the array's five entries: 0
    // gives ST_10, 4 gives ST_14, and a missing or other rating gives ST_15.
    if (rating && *rating >= 0 && *rating <= 4)
        return tx(texts[*rating]);
    return tx("ST_15");
}

QString delayText(const ServiceRecord &s)
{
    if (s.AufnahmeMax && *s.AufnahmeMax != 0) {
        // Days are rounded to the nearest week: 10 days (1.43) give 1 week, 11 days (1.57) give 2.
        // One to 3 days round to 0 and are shown as days below.
        const int weeks = int(std::lround(*s.AufnahmeMax / 7.0));
        if (weeks > 0)
            return Format(tx("ST_20"), weeks);
        return QString::number(*s.AufnahmeMax) + tx("ST_19");
    }
    if (s.Kategorie == QLatin1String(kKindDirectory) || s.Kategorie == QLatin1String(kKindOther))
        return tx("ST_16");
    if (s.Kategorie == QLatin1String(kKindSearchEngine))
        return tx("ST_17");
    return tx("ST_18");
}

// The remark in the interface language, else the German one.
QString commentText(const ServiceRecord &s)
{
    QString remark;
    switch (LanguageDispatcher::instance().activeLanguage()) {
    case LangEnglish: remark = s.BemerkungEN; break;
    case LangFrench: remark = s.BemerkungFR; break;
    default: break;
    }
    // A blank translation ends up here as well as a language without a remark field of its own.
    if (remark.trimmed().isEmpty())
        remark = s.Bemerkung;
    return remark.trimmed().isEmpty() ? QStringLiteral("/") : remark;
}

QString linkAddress(const QString &address)
{
    const QString openable = OpenableServiceAddress(address);
    // The demonstration address has to pass the same check, so the result can still be empty.
    return openable.isEmpty() ? OpenableServiceAddress(InstallationSettings.DemoHtml) : openable;
}

} // namespace

QString OpenableServiceAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // An address without a scheme parses as a relative path, with neither scheme nor host, and is
    // refused here.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return address.trimmed();
}

ServiceDetailTexts DescribeService(const ServiceRecord &s)
{
    ServiceDetailTexts t;
    t.name = s.Name;
    t.country = countryText(s.Land);
    t.flagCode = s.Land.trimmed();
    t.category = categoryText(s.Kategorie);
    t.automatic = tx(s.NurManuell ? "ST_6" : "ST_7");
    t.fee = tx(s.KostetGeld ? "ST_8" : "ST_9");
    t.ranking = rankingText(s.Bewertung);
    t.delay = delayText(s);
    t.lastSubmission = s.ZuletztRegistriert.isValid()
                           ? Format(tx("ST_22"), QLocale().toString(s.ZuletztRegistriert.date(), QLocale::ShortFormat))
                           : tx("ST_21");
    t.comment = commentText(s);
    t.startCaption = tx("ST_26") + s.Name;
    t.startAddress = linkAddress(s.URL);
    t.submitCaption = tx("ST_27") + s.Name;
    t.submitAddress = linkAddress(s.ManuellURL);
    return t;
}

} // namespace vt
