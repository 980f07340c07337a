#include "submission/engine/submittedservices.h"

#include "common/messages.h"
#include "common/stringtable.h"
#include "data/datenmodul.h"
#include "data/projectdata.h"
#include "submission/engine/submissionjobs.h"

namespace vt {

int MarkSubmittedServices(tdatenmodul &module, const TStatusbericht &status, const QDateTime &now)
{
    int dated = 0;
    for (int i = 0; i < status.Count(); ++i) {
        const TStatusberichtItem &entry = status.GetItem(i);
        if (!IsSuccessCode(entry.Details.Fehlercode))
            continue;
        const int nr = entry.Details.EngineNr;
        if (nr > 0 && module.Service(nr) && module.SetSubmitDate(nr, now))
            ++dated;
        else
            showError(StringTable(QStringLiteral("suchdienste")).text(QStringLiteral("ST_59")));
    }
    return dated;
}

} // namespace vt
