#pragma once

#include <QDateTime>
#include <QString>

namespace vt {

// The outcome of one submission job as the engine reports it; the submission
// window copies it into the project's status list.
struct TWebResult {
    QString Suchdienst;       // the job's ServiceName
    QDateTime Date;           // when the job ended
    QString Fehlermeldung;    // reason phrase of the reply, or why it failed
    int Fehlercode = 0;       // status of the reply; -1 when it failed or was 400 or above
    int EngineNr = 0;
    QString URLAnmeldeseite;  // the service's submission page
    QString PfadAntwortSeite; // the saved reply page; empty when none
    QString Website;          // the job's Website
};

} // namespace vt
