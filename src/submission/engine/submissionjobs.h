#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace vt {

class TProjektDetails;

// A service that can take an automatic submission, with its category options
// and form fields: the step between the database and the jobs.
struct TDetailEngine {
    QString Name;
    QString Methode;    // "G" GET, "P" POST (any case)
    QString Action;     // address the form is sent to
    QString ManuellURL; // the service's submission page
    int Nr = 0;
    bool Ref = false;   // send the request address itself as referrer
    QString Parameter1; // fixed parameters, already "name=value&name=value"
    QStringList KategorieInEngine;
    QList<int> KategorieNRInZembrat; // same length and order as KategorieInEngine
    QStringList FeldNameInEngine;    // "name;maxlength"
    QList<int> FeldNrInZembrat;      // same length and order as FeldNameInEngine
};
using TEnginesArray = QList<TDetailEngine>;

// The marker in PostData of a GET job.
inline constexpr const char *kGetMarker = "XXX";

// One submission job. Plain values only, so that a worker owns a full copy.
// Nothing is cut: addresses and names are sent and stored as built.
struct TEineEngine {
    QString RequestURL;   // with the query for GET
    QString ServiceName;  // also the key that matches results to panels
    int EngineNr = 0;     // the service's Nr
    QString PostData;     // the body of a POST; kGetMarker for GET
    QString ReplyFileName;
    QString ReplySubDir;  // the website's title
    bool ReferrerIsURL = false;
    QString SubmissionPageURL;
    QString Website;      // the website's title, else its address, for the status list

    bool isGet() const { return PostData == QLatin1String(kGetMarker); }
};
using TEnginesZuSenden = QList<TEineEngine>;

// Website records of a run; not owned.
using TKenndatenDetails = std::vector<const TProjektDetails *>;

// One rule for every count of results: a code from 1 to 399 is a successful
// automatic submission, 0 a manual one; negative codes (time-outs, aborts,
// refused services) and codes of 400 and above are failures.
inline bool IsSuccessCode(int code)
{
    return code >= 0 && code < 400;
}

} // namespace vt
