#pragma once

#include "common/net/http.h"
#include "submission/engine/submissionjobs.h"

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace vt::editor {

class TDatenmodul;

// The test submission: the service's request built as orvanta builds it,
// filled with test values, editable, sent with POST or GET; the log, the
// reply headers and the reply document are shown, the reply is saved.
class THttpTestForm : public QDialog
{
    Q_OBJECT
public:
    explicit THttpTestForm(TDatenmodul &database, QWidget *parent = nullptr);

    // Builds the request of the service and shows the window modally.
    void RunFor(int nr);
    // Builds the request and fills the edits; false (after the message) when
    // the service lacks what a request needs.
    bool FormShow(int nr);

    void StartExecute();
    // Sends with POST or GET; without Start first the user is asked.
    void PostExecute();
    void GetExecute();
    void AbortExecute();
    bool Busy() const { return m_busy; }
    QString ReplyFile() const { return m_replyFile; }

    QLineEdit *UrlEdit = nullptr;
    QLineEdit *DataEdit = nullptr;
    QLineEdit *ProxyEdit = nullptr;
    QLineEdit *PortEdit = nullptr;
    QLineEdit *RefererEdit = nullptr;
    QLineEdit *AgentEdit = nullptr;
    QPlainTextEdit *LogMemo = nullptr;
    QPlainTextEdit *ReplyMemo = nullptr;
    QAction *StartAction = nullptr;
    QAction *AbortAction = nullptr;
    QAction *PostAction = nullptr;
    QAction *GetAction = nullptr;
    QLabel *Status0 = nullptr;
    QLabel *Status1 = nullptr;

protected:
    void reject() override;

private:
    // True when a reply of this request was saved (an error page too).
    bool send(bool post);
    // Closes the window when the user asked for it during the request just
    // ended; true when it did.
    bool closeIfAsked();
    void setBusy(bool busy);

    TDatenmodul &m_db;
    TEineEngine m_job;
    QString m_replyFile;
    bool m_fromStart = false;
    bool m_busy = false;
    bool m_closeWhenDone = false;
    net::AbortToken m_abort;
};

} // namespace vt::editor
