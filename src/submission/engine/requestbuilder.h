#pragma once

#include "submission/engine/submissionjobs.h"

#include <functional>

namespace vt {

class TProjektDetails;

// The value of a website-detail field as the form-field rows of the database
// number them (1 Title, 2 URL, ... 46 DescriptionShort; 0, 27, 47, 48 and any
// other number empty). Values are raw: the query builder encodes them. A URL
// without "://" gives "Fehler!!!". CategoryValue is what field 7 sends.
QString GetFieldValue(int FieldNo, const TProjektDetails &Details, const QString &CategoryValue);
// The reduced table of the express multiple submission: 2 the URL (without
// "://" "fehler!!!"), 13, 15 and 29 the e-mail address, all else empty.
QString GetFieldValueUrlOnly(int FieldNo, const TProjektDetails &Details);

// Every blank as "%20".
QString EncodeSpaces(const QString &Text);

// The service's category option for the website's category (Category holds
// the category number minus one); empty when the service has none for it.
QString CategoryValueFor(const TDetailEngine &Engine, const TProjektDetails &Details);

// Parameter1 (when set) and "&", then name=value of every form field, joined
// by "&"; names and values form-encoded. False (and Query empty) for a
// service without form fields.
bool BuildQueryString(bool UseDetails, const TDetailEngine &Engine, const TProjektDetails &Details, QString &Query);

// The value a form field sends, by its website-detail number.
using FieldValueFunction = std::function<QString(int FieldNo)>;
// The same query and job with the values Value gives (the database editor's
// test submission fills the fields with test values this way, so that it
// sends exactly what a real submission would). The job has no reply folder.
bool BuildQueryStringWith(const TDetailEngine &Engine, const FieldValueFunction &Value, QString &Query);
bool BuildJobWith(TEineEngine &Job, const TDetailEngine &Engine, const FieldValueFunction &Value);

// One job for a service and a website. False when the method is neither GET
// nor POST, the query is empty or the job is incomplete.
bool BuildJob(TEineEngine &Job, const TDetailEngine &Engine, const TProjektDetails &Details, bool UseDetails);
bool IsJobComplete(const TEineEngine &Job);

// One job per service and website (services outer, websites inner); pairs
// whose job cannot be built are left out. Progress, when given, hears the
// number of jobs built and the number of pairs after each built job.
TEnginesZuSenden BuildJobs(const TKenndatenDetails &DetailsList, bool UseDetails, const TEnginesArray &Engines,
                           const std::function<void(int built, int pairs)> &Progress = {});

// Checks that the website details are complete, in the fixed order of the
// fields; the strict check tests all 28, the basic one 13. Returns true when
// a field is missing, after calling GotoDetailField with that field's code
// (the code of the details form's controls).
bool CheckDetails(const TProjektDetails &Details, bool Strict, const std::function<void(int code)> &GotoDetailField);

} // namespace vt
