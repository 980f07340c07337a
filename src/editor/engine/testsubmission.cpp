#include "editor/engine/testsubmission.h"

#include "common/globvars.h"
#include "editor/engine/editordatabase.h"
#include "submission/engine/reportfolder.h"
#include "submission/engine/requestbuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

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
        return FieldNo >= 13 && FieldNo <= 46 ? Options.TestEmail : QString();
    }
}

TDetailEngine EditorDetailEngine(const TDatenmodul &Database, int Nr)
{
    TDetailEngine e;
    const std::optional<ServiceRecord> s = Database.Service(Nr);
    if (!s)
        return e;
    e = TDetailEngine{s->Name, s->Methode, s->Action, s->ManuellURL, s->Nr, s->Ref, s->Parameter1, {}, {}, {}, {}};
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
    Job.ReplyFileName = TestReplyFilePath(engine.Name);
    return built;
}

QString TestReplyFolder()
{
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
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(body) == body.size() && file.commit())
        return true;
    *error = file.errorString();
    return false;
}

} // namespace

TestOutcome SendTestRequest(const TestSend &Send, const net::Hooks &Hooks)
{
    TestOutcome outcome;
    net::Request request;
    request.method = Send.Post ? net::Method::Post : net::Method::Get;
    request.url = Send.Url.trimmed();
    if (Send.Post)
        request.body = Send.Data.trimmed().toUtf8();
    request.referrer = Send.Referrer.toUtf8();
    request.userAgent = Send.Agent.toUtf8();
    request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*")));
    if (!Send.Proxy.trimmed().isEmpty()) {
        request.proxy.host = Send.Proxy.trimmed();
        bool ok = false;
        const int port = Send.ProxyPort.trimmed().toInt(&ok);
        request.proxy.port = ok && port > 0 && port < 65536 ? port : 80;
        outcome.Log << QStringLiteral("Using proxy '%1:%2'").arg(request.proxy.host).arg(request.proxy.port);
    } else {
        outcome.Log << QStringLiteral("Not using proxy");
    }
    outcome.Response = net::performInEventLoop(request, Hooks);
    const net::Response &r = outcome.Response;
    // The request as the client sent it, line by line.
    for (const QByteArray &line : r.requestHeaders.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            outcome.Log << QStringLiteral("cmd> ") + QString::fromLatin1(trimmed);
    }
    if (r.statusCode > 0) {
        outcome.ReplyFile = Send.ReplyFile.isEmpty() ? TestReplyFilePath(QString()) : Send.ReplyFile;
        outcome.Log << QStringLiteral("%1 => %2").arg(QString::fromLatin1(r.header("Content-Type")), outcome.ReplyFile)
                    << QStringLiteral("Document = ") + outcome.ReplyFile;
        QString error;
        outcome.ReplySaved = writeReply(outcome.ReplyFile, r.body, &error);
        if (!outcome.ReplySaved) {
            outcome.Log << QStringLiteral("Error opening file: ") + error
                        << QStringLiteral("Using default file name: HttpTst.htm");
            outcome.ReplyFile = TestReplyFilePath(QString());
            outcome.ReplySaved = writeReply(outcome.ReplyFile, r.body, &error);
        }
    }
    outcome.Succeeded = r.ok();
    if (!outcome.Succeeded) {
        outcome.Log << (Send.Post ? QStringLiteral("POST Failed !") : QStringLiteral("GET Failed !"))
                    << QStringLiteral("StatusCode   = %1").arg(r.statusCode)
                    << QStringLiteral("ReasonPhrase = %1").arg(r.completed() ? r.reasonPhrase : r.errorText);
        return outcome;
    }
    outcome.Log << QStringLiteral("StatusCode = %1").arg(r.statusCode);
    for (const auto &header : r.headers)
        outcome.Log << QStringLiteral("hdr>") + QString::fromLatin1(header.first + ": " + header.second);
    if (r.statusCode >= 300 && r.statusCode < 400 && !r.header("Location").isEmpty())
        outcome.Redirect = QString::fromLatin1(r.header("Location"));
    return outcome;
}

} // namespace vt::editor
