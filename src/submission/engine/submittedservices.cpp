/*
 * Carries the successful entries of a status list into the service table as submission dates.
 * Distinct service numbers are collected first and handed to the module in a single call, and the
 * services it could not find are then reported together.
 */
#include "submission/engine/submittedservices.h"

#include "common/format.h"
#include "common/messages.h"
#include "common/stringtable.h"
#include "data/datenmodul.h"
#include "data/projectdata.h"
#include "submission/engine/submissionjobs.h"

#include <QHash>
#include <QSet>

namespace vt {

namespace {

// Names shown in the message about missing services; the count says the rest.
constexpr int kNamesShown = 10;

} // namespace

int MarkSubmittedServices(tdatenmodul &module, const TStatusbericht &status, const QDateTime &now)
{
    QList<int> nrs;
    QSet<int> seen;
    QHash<int, QString> names;
    QStringList missing;
    for (int i = 0; i < status.Count(); ++i) {
        const TStatusberichtItem &entry = status.GetItem(i);
        if (!IsSuccessCode(entry.Details.Fehlercode))
            continue;
        const int nr = entry.Details.EngineNr;
        // Without a positive number there is nothing to look up. Such entries skip the duplicate
        // check, so two of them count as two.
        if (nr <= 0) {
            missing << entry.Suchdienst;
        } else if (!seen.contains(nr)) {
            seen.insert(nr);
            nrs << nr;
            names.insert(nr, entry.Suchdienst);
        }
    }
    QList<int> absent;
    const int dated = module.SetSubmitDates(nrs, now, &absent);
    const StringTable st(QStringLiteral("suchdienste"));
    // A negative result means the call as a whole failed, so the missing names are not listed.
    if (dated < 0) {
        showError(st.text(QStringLiteral("ST_59")));
        return 0;
    }
    for (int nr : absent)
        missing << names.value(nr);
    if (!missing.isEmpty()) {
        QString list = missing.mid(0, kNamesShown).join(QStringLiteral(", "));
        // With 12 missing names the message gives the count 12, ten names and the ellipsis.
        if (missing.size() > kNamesShown)
            list += QStringLiteral(", …");
        showError(Format(st.text(QStringLiteral("MissingSubmitted")), int(missing.size()), list) + QStringLiteral("\n")
                  + st.text(QStringLiteral("ST_59")));
    }
    return dated;
}

} // namespace vt
