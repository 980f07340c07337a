#pragma once

#include "common/net/http.h"
#include "editor/engine/editorsettings.h"
#include "submission/engine/submissionjobs.h"

namespace vt::editor {

class TDatenmodul;

// The test value a field gets by its website-detail number.
QString TestValueForField(int FieldNo, const QString &CategoryValue, const EditorOptions &Options);

// The service as orvanta's request builder takes it, from the user database.
TDetailEngine EditorDetailEngine(const TDatenmodul &Database, int Nr);

// The test request of a service: built by orvanta's request builder (the
// same encoding, order and joining as a real submission) with the test
// values. False when the service has no usable method or no mapped field.
bool BuildTestRequest(const TDatenmodul &Database, int Nr, const EditorOptions &Options, TEineEngine &Job);
// "Testuebertragung" in the program folder.
QString TestReplyFolder();
// The reply file of a service: one safe name in TestReplyFolder(),
// "HttpTst.htm" when the name gives none.
QString TestReplyFilePath(const QString &ServiceName);

// What the user sends: the request as shown in the window, possibly edited.
struct TestSend {
    bool Post = true;
    QString Url;
    QString Data; // the POST body
    QString Referrer;
    QString Agent;
    QString Proxy;
    QString ProxyPort;
    QString ReplyFile;
    int TimeoutMs = 60000; // for the whole request: a server that drips its answer ends too
};

struct TestOutcome {
    net::Response Response;
    QStringList Log;      // the lines the window's log shows
    bool Succeeded = false; // a whole reply below 400 arrived
    bool ReplySaved = false; // only a whole reply is saved, an error page too
    QString ReplyFile;    // where the reply went: the asked file, or "HttpTst.htm" when that failed
    QString Redirect;     // Location of a redirecting reply
};

// Sends the request (the UI keeps running while it waits) and writes the
// reply document, also an error page, to the reply file atomically. The log
// shows the request as it went out; an HTTP error is a failure like a
// transport error. A transfer that broke off, timed out or was aborted is a
// failure whatever status line came before: its status is no result (0 in
// the log), its reason is told in German and nothing is saved. Each log line also goes to LogLine, in the calling thread,
// as it happens: the request's lines as soon as they are sent, while the
// answer may still be awaited.
TestOutcome SendTestRequest(const TestSend &Send, const net::Hooks &Hooks = {},
                            const std::function<void(const QString &)> &LogLine = {});

} // namespace vt::editor
