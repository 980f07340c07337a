/*
 * Makes a trial submission for one service of the database and keeps what the server answers.
 * BuildTestRequest loads the service's record, categories and fields into a TDetailEngine and has
 * BuildJobWith fill the job, with TestValueForField supplying a harmless value for each field
 * number asked for. SendTestRequest does not touch the database: it takes a TestSend, performs the
 * transfer, writes the reply to disk and returns a TestOutcome with the log. Both halves take
 * their default reply path from TestReplyFilePath.
 */
#include "editor/engine/testsubmission.h"

#include "common/globvars.h"
#include "common/net/failuretext.h"
#include "common/safefile.h"
#include "common/stringtable.h"
#include "editor/engine/editordatabase.h"
#include "submission/engine/reportfolder.h"
#include "submission/engine/requestbuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>

namespace vt::editor {

QString TestValueForField(int FieldNo, const QString &CategoryValue, const EditorOptions &Options)
{
    switch (FieldNo) {
    case 1:
        return QStringLiteral("TEST pls ignore! Thank you");
    case 2:
        return Options.TestWebsite;
    case 3:
    case 4:
    case 8:
    case 9:
    case 11:
    case 12:
        return QStringLiteral("test test");
    case 5:
        return QStringLiteral("English");
    case 6:
        return QStringLiteral("Homepage");
    case 7:
        return CategoryValue;
    case 10:
        return QStringLiteral("Mr.");
    default:
        // Numbers 13 to 46 all get the test e-mail address; anything else without a case, such as
        // 0, 47 or 48, gives an empty string.
        return FieldNo >= 13 && FieldNo <= 46 ? Options.TestEmail : QString();
    }
}

TDetailEngine EditorDetailEngine(const TDatenmodul &Database, int Nr)
{
    TDetailEngine e;
    const std::optional<ServiceRecord> s = Database.Service(Nr);
    // An unknown number yields a default-made engine, not an error, so callers get empty lists and
    // an empty name.
    if (!s)
        return e;
    // The values are matched to the members by position, so reordering TDetailEngine's members
    // means reordering them here too.
    e = TDetailEngine{s->Name, s->Methode, s->Action, s->ManuellURL, s->Nr, s->Ref, s->Parameter1, {}, {}, {}, {}};
    // Both lists grow by one per row, so the same index in each belongs to the same category; the
    // field lists below keep the same rule.
    for (const CategoryRow &row : Database.Categories(Nr)) {
        e.KategorieNRInZembrat.append(row.KategorieNRInZembrat);
        e.KategorieInEngine.append(row.KategorieInEngine);
    }
    for (const FieldRow &row : Database.Fields(Nr)) {
        e.FeldNrInZembrat.append(row.FeldNrInZembrat);
        e.FeldNameInEngine.append(row.FeldNameInEngine);
    }
    return e;
}

bool BuildTestRequest(const TDatenmodul &Database, int Nr, const EditorOptions &Options, TEineEngine &Job)
{
    const TDetailEngine engine = EditorDetailEngine(Database, Nr);
    // The category of the lowest number the service maps.
    const QString category = engine.KategorieInEngine.value(0);
    const bool built = BuildJobWith(Job, engine, [&](int number) { return TestValueForField(number, category, Options); });
    // Set after the build and whatever its result, so the job has a reply path even when false is
    // returned.
    Job.ReplyFileName = TestReplyFilePath(engine.Name);
    return built;
}

QString TestReplyFolder()
{
    // Joined without a separator, so ProgrammPfad has to end with a slash.
    return GlobaleVariablen.ProgrammPfad + QStringLiteral("Testuebertragung/");
}

QString TestReplyFilePath(const QString &ServiceName)
{
    const QString name = SafeFileComponent(ServiceName.trimmed(), QString());
    return TestReplyFolder() + (name.isEmpty() ? QStringLiteral("HttpTst.htm") : name + QStringLiteral(".html"));
}

namespace {

bool writeReply(const QString &path, const QByteArray &body, QString *error)
{
    const TextLanguage german(LangGerman); // the writer's reason goes into vendrel's German log
    // The folder may not exist on the first test. The result of mkpath is not checked, since a
    // missing folder makes the write below fail with a reason.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return WriteFileAtomically(path, body, error);
}

} // namespace

TestOutcome SendTestRequest(const TestSend &Send, const net::Hooks &Hooks,
                            const std::function<void(const QString &)> &LogLine)
{
    TestOutcome outcome;
    const auto log = [&outcome, &LogLine](const QString &line) {
        outcome.Log << line;
        if (LogLine)
            LogLine(line);
    };
    net::Request request;
    request.method = Send.Post ? net::Method::Post : net::Method::Get;
    request.url = Send.Url.trimmed();
    request.totalTimeoutMs = Send.TimeoutMs;
    // Only a POST carries Send.Data; for a GET the parameters must already be part of Send.Url.
    if (Send.Post)
        request.body = Send.Data.trimmed().toUtf8();
    request.referrer = Send.Referrer.toUtf8();
    request.userAgent = Send.Agent.toUtf8();
    request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*")));
    if (!Send.Proxy.trimmed().isEmpty()) {
        request.proxy.host = Send.Proxy.trimmed();
        bool ok = false;
        const int port = Send.ProxyPort.trimmed().toInt(&ok);
        // Text that is no number or lies outside 1 to 65535 falls back to 80: "8080" stays 8080,
        // while "", "0" and "70000" all give 80.
        request.proxy.port = ok && port > 0 && port < 65536 ? port : 80;
        log(QStringLiteral("Using proxy '%1:%2'").arg(request.proxy.host).arg(request.proxy.port));
    } else {
        log(QStringLiteral("Not using proxy"));
    }
    // The request as the client sent it, line by line, as it goes out. The
    // transfer runs in another thread; its lines reach this one through the
    // event loop that waits for it, before that loop ends.
    QObject here;
    // A copy, because the caller's hooks are const; an onRequestSent handler set by the caller is
    // replaced, not called as well.
    net::Hooks hooks = Hooks;
    hooks.onRequestSent = [&here, &log](const QByteArray &headers) {
        // As "here" lives in the waiting thread, the call is queued to it and outcome.Log is
        // changed in that thread alone. The headers are captured by value because the queued call
        // runs after the hook has returned.
        QMetaObject::invokeMethod(&here, [&log, headers] {
            for (const QByteArray &line : headers.split('\n')) {
                const QByteArray trimmed = line.trimmed();
                if (!trimmed.isEmpty())
                    log(QStringLiteral("cmd> ") + QString::fromLatin1(trimmed));
            }
        });
    };
    outcome.Response = net::performInEventLoop(request, hooks);
    const net::Response &r = outcome.Response;
    // Tested apart from r.ok() further down, so the body of a completed but unsuccessful answer is
    // saved too.
    if (r.completed()) {
        outcome.ReplyFile = Send.ReplyFile.isEmpty() ? TestReplyFilePath(QString()) : Send.ReplyFile;
        log(QStringLiteral("%1 => %2").arg(QString::fromLatin1(r.header("Content-Type")), outcome.ReplyFile));
        log(QStringLiteral("Document = ") + outcome.ReplyFile);
        QString error;
        outcome.ReplySaved = writeReply(outcome.ReplyFile, r.body, &error);
        if (!outcome.ReplySaved) {
            log(QStringLiteral("Error opening file: ") + error);
            log(QStringLiteral("Using default file name: HttpTst.htm"));
            // From here ReplyFile names the default file even if the second write fails, so
            // ReplySaved tells whether this reply is really in it.
            outcome.ReplyFile = TestReplyFilePath(QString());
            outcome.ReplySaved = writeReply(outcome.ReplyFile, r.body, &error);
            if (!outcome.ReplySaved)
                log(QStringLiteral("Error opening file: ") + error);
        }
    }
    outcome.Succeeded = r.ok();
    if (!outcome.Succeeded) {
        log(Send.Post ? QStringLiteral("POST Failed !") : QStringLiteral("GET Failed !"));
        // Without a completed answer there is no status to show, so 0 is logged and the reason
        // comes from the transfer failure.
        log(QStringLiteral("StatusCode   = %1").arg(r.completed() ? r.statusCode : 0));
        log(QStringLiteral("ReasonPhrase = %1").arg(r.completed() ? r.reasonPhrase : net::FailureText(r, LangGerman)));
        return outcome;
    }
    log(QStringLiteral("StatusCode = %1").arg(r.statusCode));
    for (const auto &header : r.headers)
        log(QStringLiteral("hdr>") + QString::fromLatin1(header.first + ": " + header.second));
    // The Location value is handed back as received, so a relative address stays relative; a 3xx
    // answer without that header leaves Redirect empty.
    if (r.statusCode >= 300 && r.statusCode < 400 && !r.header("Location").isEmpty())
        outcome.Redirect = QString::fromLatin1(r.header("Location"));
    return outcome;
}

} // namespace vt::editor
