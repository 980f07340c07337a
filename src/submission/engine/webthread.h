#pragma once

#include "common/net/http.h"
#include "submission/engine/submissionjobs.h"
#include "submission/engine/webresult.h"

#include <QDate>
#include <QFile>
#include <QThread>

namespace vt {

class AtomicSaveFile;
class TsxPostIt;

// What every worker of a run reads; copied from the engine when the run
// starts, so that no worker touches the engine's properties or the settings.
struct TPostSettings {
    net::Proxy proxy;
    QString storageDirectory;
    QString fallbackDirectory;  // for replies when the storage folder cannot be made
    int dirType = 0;
    bool saveReplyPages = true;
    int timeOutSecs = 60;       // without any data; 0 = none
    int totalTimeOutSecs = 240; // for the whole request, so a server that drips keeps no worker for ever; 0 = none
    QString defaultReferrer;    // when a job does not send its own address
    QDate runDate;              // the day of the reply folders of this run
    QString timeOutText;        // the texts of failures, in the interface language
    QString folderErrorText;    // "%s": the folder
    QString fileErrorText;      // "%s": the file
    QString tooLargeText;       // "%s": the limit in bytes
    QString notStoredText;      // "%s": the file and the writer's reason
    int language = 1;           // of the network failures' texts
};

// Carries out one job: saves the reply page and sends the request through the
// HTTP layer. It owns copies of its job and settings and fills its own
// result; it tells the engine of its start and of arriving data by queued
// calls and never waits for the UI thread. Its end reaches the engine
// through QThread::finished.
class TWebThread : public QThread
{
    Q_OBJECT
public:
    TWebThread(TsxPostIt *owner, const TEineEngine &job, const TPostSettings &settings, const net::AbortToken &abort);

    const TEineEngine &Job() const { return m_job; }
    // Valid after the thread has finished. A worker stopped before its
    // request was sent has no result.
    bool HasResult() const { return m_hasResult; }
    const TWebResult &Result() const { return m_result; }

protected:
    void run() override;

private:
    bool openReplyFile(QFile &file, QString &note);
    // Sends the request; false when what arrived is no page to keep.
    bool send(AtomicSaveFile *replyFile);

    TsxPostIt *m_owner;
    const TEineEngine m_job;
    const TPostSettings m_settings;
    const net::AbortToken m_abort;
    TWebResult m_result;
    bool m_hasResult = false;
};

} // namespace vt
