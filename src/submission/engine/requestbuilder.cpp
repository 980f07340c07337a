/*
 * Builds the HTTP requests that submit website details to search engines. BuildJobs pairs the
 * engines with the sets of details, and BuildJob chooses where the values of a pair come from.
 * BuildJobWith then turns the engine's form fields into an encoded query, which goes into the
 * address for method G and into the body for P. Field numbers link both sides: the engine holds a
 * number for a form field, and GetFieldValue or GetFieldValueUrlOnly turns it into text.
 * CheckDetails stands apart and looks for missing entries.
 */
#include "submission/engine/requestbuilder.h"

#include "common/globvars.h"
#include "data/projektdetails.h"
#include "submission/engine/formencoding.h"

namespace vt {

namespace {

QString urlValue(const TProjektDetails &details, const char *fault)
{
    // An address without a scheme is not completed; the fault text becomes the field's value and
    // the job is still built.
    return details.URL().contains(QStringLiteral("://")) ? details.URL() : QString::fromLatin1(fault);
}

// The form field's name: the text before the first ";" (the rest is its length).
QString fieldName(const QString &feldNameInEngine)
{
    return feldNameInEngine.section(QLatin1Char(';'), 0, 0);
}

} // namespace

QString GetFieldValue(int FieldNo, const TProjektDetails &Details, const QString &CategoryValue)
{
    const TProjektDetails &d = Details;
    // Field 31 is Key(1) and field 45 is Key(15).
    if (FieldNo >= 31 && FieldNo <= 45)
        return d.Key(FieldNo - 30);
    switch (FieldNo) {
    case 1: return d.Title();
    case 2: return urlValue(d, "Fehler!!!");
    case 3: return d.AKeywords();
    case 4: return d.DescriptionLong();
    case 5: return QString::number(d.Language());
    case 6: return QString::number(d.webtype());
    // Already translated into the engine's own category by CategoryValueFor.
    case 7: return CategoryValue;
    case 8: return d.Firstname();
    case 9: return d.Lastname();
    case 10: return QString::number(d.Greeting());
    case 11: return d.Title_person();
    case 12: return d.Company();
    case 13: return d.GeneralEmail();
    case 14: return d.password();
    case 15: return d.WebmasterEmail();
    case 16: return d.State();
    case 17: return QString::number(d.country());
    case 18: return d.Address();
    case 19: return d.Postcode();
    case 20: return d.City();
    case 21: return d.phone();
    case 22: return d.Fax();
    case 23: return d.mobile();
    case 24: return d.tollfree();
    case 25: return d.products();
    case 26: return QString::number(d.Age());
    case 28: return d.NameVorname();
    case 29: return d.WebmasterEmail();
    case 30: return d.FirstLastNameWebMaster();
    case 46: return d.DescriptionShort();
    // Unlisted numbers, 0 and 27 among them, give an empty text, not an error.
    default: return {};
    }
}

QString GetFieldValueUrlOnly(int FieldNo, const TProjektDetails &Details)
{
    switch (FieldNo) {
    case 2: return urlValue(Details, "fehler!!!");
    case 13:
    case 15:
    // All three fields get the general address here, while GetFieldValue fills 15 and 29 with the
    // webmaster's.
    case 29: return Details.GeneralEmail();
    default: return {};
    }
}

// Replaces blanks and nothing else, because the address may already hold escapes and separators
// that a full encoding would change.
QString EncodeSpaces(const QString &Text)
{
    QString result = Text;
    return result.replace(QLatin1Char(' '), QStringLiteral("%20"));
}

QString CategoryValueFor(const TDetailEngine &Engine, const TProjektDetails &Details)
{
    // Category counts from 0, the engine's list from 1. Category 4 looks for 5; if that stands at
    // index 2, the entry at index 2 of KategorieInEngine is the answer. A category the engine does
    // not list, or a second list that is too short, gives an empty text.
    const qsizetype index = Engine.KategorieNRInZembrat.indexOf(Details.Category() + 1);
    return index >= 0 && index < Engine.KategorieInEngine.size() ? Engine.KategorieInEngine.at(index) : QString();
}

bool BuildQueryStringWith(const TDetailEngine &Engine, const FieldValueFunction &Value, QString &Query)
{
    Query.clear();
    if (Engine.FeldNameInEngine.isEmpty())
        return false;
    QStringList pairs;
    for (qsizetype i = 0; i < Engine.FeldNameInEngine.size(); ++i) {
        // If the list of numbers is shorter than the list of names, value(i) gives 0; the lookups
        // in this file answer that with an empty text, and the field is still sent.
        const QString value = Value(Engine.FeldNrInZembrat.value(i));
        // Name and value are encoded separately, so that the "=" and "&" that join them stay
        // plain.
        pairs.append(FormEncode(fieldName(Engine.FeldNameInEngine.at(i))) + QLatin1Char('=') + FormEncode(value));
    }
    // Parameter1 goes in front unencoded, so it must already be in query form: "a=1" with a field
    // b gives "a=1&b=...".
    const QString prefix = Engine.Parameter1.isEmpty() ? QString() : Engine.Parameter1 + QLatin1Char('&');
    Query = prefix + pairs.join(QLatin1Char('&'));
    return true;
}

bool BuildQueryString(bool UseDetails, const TDetailEngine &Engine, const TProjektDetails &Details, QString &Query)
{
    const QString category = CategoryValueFor(Engine, Details);
    return BuildQueryStringWith(
        Engine,
        [&](int number) {
            return UseDetails ? GetFieldValue(number, Details, category) : GetFieldValueUrlOnly(number, Details);
        },
        Query);
}

bool IsJobComplete(const TEineEngine &Job)
{
    // Checks presence, not validity. BuildJobWith relies on it to reject an engine without a name
    // or an address.
    return !Job.RequestURL.isEmpty() && Job.RequestURL != QLatin1String(kFehler) && !Job.ServiceName.isEmpty()
        && !Job.PostData.isEmpty() && !Job.ReplyFileName.isEmpty();
}

bool BuildJobWith(TEineEngine &Job, const TDetailEngine &Engine, const FieldValueFunction &Value)
{
    Job = TEineEngine();
    // Set before anything can fail, so a Job that is reused holds no old request and IsJobComplete
    // refuses it.
    Job.RequestURL = QString::fromLatin1(kFehler);
    // " g" is accepted as G, but a written-out "GET" is refused.
    const QString method = Engine.Methode.trimmed().toUpper();
    QString query;
    if ((method != QLatin1String("G") && method != QLatin1String("P")) || !BuildQueryStringWith(Engine, Value, query))
        return false;
    if (method == QLatin1String("G")) {
        // An address that already carries a query gets the form's fields added to it.
        const QChar joint = Engine.Action.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
        // The query is encoded already, so only Action has its blanks replaced. "/add" becomes
        // "/add?name=value", and "/add?x=1" becomes "/add?x=1&name=value".
        Job.RequestURL = EncodeSpaces(Engine.Action) + joint + query;
        // A job of this kind has no body, but IsJobComplete demands a non-empty PostData.
        Job.PostData = QString::fromLatin1(kGetMarker);
    } else {
        Job.RequestURL = Engine.Action;
        Job.PostData = query;
    }
    Job.ServiceName = Engine.Name;
    Job.ReplyFileName = Engine.Name + QStringLiteral(".html");
    Job.EngineNr = Engine.Nr;
    Job.SubmissionPageURL = Engine.ManuellURL;
    Job.ReferrerIsURL = Engine.Ref;
    return IsJobComplete(Job);
}

bool BuildJob(TEineEngine &Job, const TDetailEngine &Engine, const TProjektDetails &Details, bool UseDetails)
{
    // Looked up once per job and not again for each form field.
    const QString category = CategoryValueFor(Engine, Details);
    const bool built = BuildJobWith(Job, Engine, [&](int number) {
        return UseDetails ? GetFieldValue(number, Details, category) : GetFieldValueUrlOnly(number, Details);
    });
    // Set after BuildJobWith, which resets the whole Job and would wipe them.
    Job.ReplySubDir = Details.Title();
    Job.Website = Details.Title().trimmed().isEmpty() ? Details.URL() : Details.Title();
    return built;
}

TEnginesZuSenden BuildJobs(const TKenndatenDetails &DetailsList, bool UseDetails, const TEnginesArray &Engines,
                           const std::function<void(int built, int pairs)> &Progress)
{
    TEnginesZuSenden jobs;
    // An upper bound: 20 engines and 3 websites give 60, but skipped pairs are not counted as
    // built, so Progress may end below it.
    const int pairs = int(Engines.size() * qsizetype(DetailsList.size()));
    // With engines in the outer loop, the jobs of one engine for the different websites stand next
    // to each other.
    for (const TDetailEngine &engine : Engines) {
        for (const TProjektDetails *details : DetailsList) {
            TEineEngine job;
            if (!details || !BuildJob(job, engine, *details, UseDetails))
                continue;
            jobs.append(job);
            if (Progress)
                Progress(int(jobs.size()), pairs);
        }
    }
    return jobs;
}

// Returns true when an entry is missing and false when nothing required is. It stops at the first
// gap and passes that entry's code to GotoDetailField.
bool CheckDetails(const TProjektDetails &Details, bool Strict, const std::function<void(int code)> &GotoDetailField)
{
    const TProjektDetails &d = Details;
    struct Check {
        bool missing;
        int code;
        bool strictOnly;
    };
    // The order of the rows, not of the codes, decides which gap is reported: with title and
    // company both empty, the code is 2. Numbers count as missing when negative, the age also when
    // 0. Rows marked true matter only with Strict, so an unset language passes otherwise.
    const Check checks[] = {
        {d.Title().isEmpty(), 2, false},
        {d.URL().isEmpty(), 3, false},
        {d.DescriptionShort().isEmpty(), 5, false},
        {d.DescriptionLong().isEmpty(), 4, false},
        {d.AKeywords().isEmpty(), 22, true},
        {d.Language() < 0, 23, true},
        {d.webtype() < 0, 24, true},
        {d.Category() < 0, 25, true},
        {d.Firstname().isEmpty(), 0, false},
        {d.Lastname().isEmpty(), 1, false},
        {d.Greeting() < 0, 27, true},
        {d.Title_person().isEmpty(), 13, true},
        {d.Age() <= 0, 21, true},
        {d.FirstLastNameWebMaster().isEmpty(), 6, false},
        {d.WebmasterEmail().isEmpty(), 7, false},
        {d.password().isEmpty(), 20, true},
        {d.Company().isEmpty(), 8, false},
        {d.country() < 0, 26, true},
        {d.State().isEmpty(), 19, true},
        {d.Address().isEmpty(), 10, false},
        {d.Postcode().isEmpty(), 11, false},
        {d.City().isEmpty(), 12, false},
        {d.GeneralEmail().isEmpty(), 9, false},
        {d.phone().isEmpty(), 17, true},
        {d.Fax().isEmpty(), 16, true},
        {d.mobile().isEmpty(), 14, true},
        {d.tollfree().isEmpty(), 15, true},
        {d.products().isEmpty(), 18, true},
    };
    for (const Check &check : checks) {
        if (check.missing && (Strict || !check.strictOnly)) {
            if (GotoDetailField)
                GotoDetailField(check.code);
            return true;
        }
    }
    return false;
}

} // namespace vt
