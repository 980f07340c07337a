/*
 * Checks an upload request, opens the local file and drives a blocking libcurl transfer whose
 * callbacks share one Upload object. That object feeds the data, watches the abort token,
 * remembers the server's last reply and checks who connects in active mode. After the transfer,
 * ftpUpload() combines the libcurl code with what the callbacks noted into a failure kind and a
 * text for the user. ftpUploadInEventLoop() runs the same work on a second thread while the
 * caller's events go on.
 */
#include "common/net/ftp.h"

#include "common/chars.h"
#include "common/regularfile.h"
#include "common/stringtable.h"
#include "common/textcodec.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

namespace vt::net {

namespace {

constexpr qint64 kMaxBinaryUploadBytes = qint64(1) << 30;
constexpr qint64 kMaxTextUploadBytes = 64 * 1024 * 1024;

// Why an upload failed, in the user's language: the shrinker shows it as it
// stands.
QString reason(const char *id)
{
    return StringTable(QStringLiteral("net")).text(QString::fromLatin1(id));
}

// Gives the error text for an unusable name and an empty string for a usable one; folder only
// picks the wording. simplified() keeps a name with line breaks on one line of the message.
QString checkComponent(const QString &name, bool folder)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return reason(folder ? "FolderNameUnusable" : "FileNameUnusable").arg(name);
    if (!IsSingleName(name))
        return reason(folder ? "FolderNameNotSingle" : "FileNameNotSingle").arg(name.simplified());
    return {};
}

QByteArray hostPart(const QString &host)
{
    // A colon marks an IPv6 literal, which needs brackets in a URL to keep its colons apart from
    // the port; other names go through toAce() for their ASCII form.
    return host.contains(QLatin1Char(':')) ? '[' + host.toUtf8() + ']' : QUrl::toAce(host);
}

// The numeric address of a connected socket's peer; empty when unknown.
QString peerAddress(int fd)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0)
        return {};
    // INET6_ADDRSTRLEN has room for the longer IPv6 text, so IPv4 fits as well. Other address
    // families leave address null and give an empty result.
    char text[INET6_ADDRSTRLEN] = {};
    const void *address = nullptr;
    if (peer.ss_family == AF_INET)
        address = &reinterpret_cast<const sockaddr_in *>(&peer)->sin_addr;
    else if (peer.ss_family == AF_INET6)
        address = &reinterpret_cast<const sockaddr_in6 *>(&peer)->sin6_addr;
    if (!address || !inet_ntop(peer.ss_family, address, text, sizeof text))
        return {};
    return QString::fromLatin1(text);
}

// The state behind libcurl's void pointers; it must outlive the easy handle that points to it. A
// set file means binary mode, a null file means that the bytes come from ascii.
struct Upload {
    QFile *file = nullptr;
    QByteArray ascii; // the text to send in ASCII mode, LF line ends
    // Offset of the next unsent byte of ascii, from 0 up to its size.
    qsizetype sent = 0;
    const AbortToken *abort = nullptr;
    QByteArray lastReply;

    static size_t read(char *buffer, size_t size, size_t count, void *self)
    {
        auto *u = static_cast<Upload *>(self);
        if (u->abort->isAborted())
            return CURL_READFUNC_ABORT;
        const qsizetype room = qsizetype(size * count);
        if (!u->file) {
            // With 10 bytes of text and room for 4, successive calls return 4, 4, 2 and then 0;
            // the 0 tells libcurl that the upload is complete.
            const qsizetype n = std::min(room, u->ascii.size() - u->sent);
            memcpy(buffer, u->ascii.constData() + u->sent, size_t(n));
            u->sent += n;
            return size_t(n);
        }
        const qint64 n = u->file->read(buffer, room);
        return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
    }

    // FTP replies arrive as "header" data; the last complete one explains a failure.
    static int debug(CURL *, curl_infotype type, char *data, size_t size, void *self)
    {
        // Each reply replaces the one before. The data has no terminating zero, so its size must
        // be passed on.
        if (type == CURLINFO_HEADER_IN)
            static_cast<Upload *>(self)->lastReply = QByteArray(data, qsizetype(size)).trimmed();
        return 0;
    }

    // In active mode the server connects to us; anyone who reaches the port
    // first would receive the file. Only the control connection's peer may.
    CURL *easy = nullptr;
    bool strangerRefused = false;

    static int sockopt(void *self, curl_socket_t fd, curlsocktype purpose)
    {
        // libcurl also calls this for the sockets it opens itself; only an accepted one has a peer
        // to check.
        if (purpose != CURLSOCKTYPE_ACCEPT)
            return CURL_SOCKOPT_OK;
        auto *u = static_cast<Upload *>(self);
        char *control = nullptr;
        // The string belongs to the easy handle and is not freed here. When libcurl knows no
        // address, the comparison fails and the connection is refused.
        curl_easy_getinfo(u->easy, CURLINFO_PRIMARY_IP, &control);
        if (!sameFtpPeer(peerAddress(fd), QString::fromLatin1(control ? control : ""))) {
            u->strangerRefused = true;
            return CURL_SOCKOPT_ERROR;
        }
        return CURL_SOCKOPT_OK;
    }

    // A value other than 0 makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, so an abort also
    // works while no data is being read.
    static int progress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<Upload *>(self)->abort->isAborted() ? 1 : 0;
    }
};

Failure failureOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return Failure::None;
    case CURLE_OPERATION_TIMEDOUT:
        return Failure::TimedOut;
    case CURLE_ABORTED_BY_CALLBACK:
        return Failure::Aborted;
    // The sending side failed here, not the connection, so it counts as Sink like a local file
    // that cannot be opened.
    case CURLE_READ_ERROR:
        return Failure::Sink;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return Failure::BadUrl;
    default:
        return Failure::Network;
    }
}

} // namespace

QString ftpFailureText(int curlCode, const QString &detail)
{
    switch (curlCode) {
    case CURLE_COULDNT_RESOLVE_HOST: return reason("HostNotFound");
    case CURLE_COULDNT_CONNECT: return reason("Refused");
    case CURLE_OPERATION_TIMEDOUT: return reason("TimedOut");
    case CURLE_LOGIN_DENIED: return reason("FtpLoginDenied");
    default: return reason("FtpFailed") + QStringLiteral(" (%1)").arg(detail);
    }
}

QByteArray toLfLineEnds(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        // "a\r\nb\rc" becomes "a\nb\nc": a CR gives the LF, and an LF right behind it is skipped
        // so that the pair counts once. A plain LF is copied by the other branch.
        if (c == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text.at(i + 1) == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

bool sameFtpPeer(const QString &dataPeer, const QString &controlPeer)
{
    auto plain = [](const QString &a) {
        const QString mapped = QStringLiteral("::ffff:");
        // The prefix is cut only when the address has a dotted part, so a purely hexadecimal form
        // stays whole. The comparison ignores case because hexadecimal digits may come in either.
        return a.startsWith(mapped, Qt::CaseInsensitive) && a.contains(QLatin1Char('.')) ? a.mid(mapped.size()) : a;
    };
    return !controlPeer.isEmpty() && plain(dataPeer).compare(plain(controlPeer), Qt::CaseInsensitive) == 0;
}

QString checkFtpUpload(const FtpUpload &u)
{
    // The listed characters would end or split the host part of the URL built later. A colon is
    // allowed, because IPv6 addresses contain it.
    if (u.host.isEmpty() || HasControlCharacter(u.host) || u.host.contains(QRegularExpression(QStringLiteral("[\\s/\\\\@?#%]"))))
        return reason("FtpBadHost").arg(u.host.simplified());
    if (u.port < 1 || u.port > 65535)
        return reason("FtpBadPort").arg(u.port);
    // The folder goes into a CWD command as it stands, and an FTP command ends at its line break;
    // a control character could cut the command in two.
    if (HasControlCharacter(u.baseFolder))
        return reason("FtpBadServerFolder");
    if (HasControlCharacter(u.user) || HasControlCharacter(u.password))
        return reason("FtpBadLogin");
    for (const QString &folder : u.subFolders) {
        const QString error = checkComponent(folder, true);
        if (!error.isEmpty())
            return error;
    }
    return checkComponent(u.fileName, false);
}

FtpResult ftpUpload(const FtpUpload &request, const AbortToken &abort)
{
    FtpResult result;
    // The checks come before the file is opened and before any connection, and the URL below
    // relies on them.
    result.errorText = checkFtpUpload(request);
    if (!result.errorText.isEmpty()) {
        result.failure = Failure::BadUrl;
        return result;
    }
    // A text upload is held whole to change its line ends; a binary one is
    // sent piece by piece.
    const qint64 cap = request.binary ? kMaxBinaryUploadBytes : kMaxTextUploadBytes;
    QFile file;
    QString why;
    const FileReadResult opened = openRegularFile(request.localFile, cap, file, &why);
    if (opened != FileReadResult::Ok) {
        result.failure = Failure::Sink;
        result.errorText = fileReadMessage(opened, request.localFile, cap, why);
        return result;
    }
    Upload upload;
    upload.abort = &abort;
    qint64 size = file.size();
    // Binary mode leaves the file to Upload::read(), so file must stay open until the transfer has
    // ended.
    if (request.binary) {
        upload.file = &file;
    } else {
        upload.ascii = toLfLineEnds(file.readAll());
        size = -1; // the line ends grow on the way
    }

    // Relative path: the folders are entered one by one from where the
    // log-in left us (after the base folder, when one is given).
    QByteArray url = "ftp://" + hostPart(request.host) + ':' + QByteArray::number(request.port) + '/';
    // Each name is encoded by itself and the slashes are added afterwards: folders "a b" and "c"
    // with file "d.txt" give "a%20b/c/d.txt".
    for (const QString &folder : request.subFolders)
        url += QUrl::toPercentEncoding(folder) + '/';
    url += QUrl::toPercentEncoding(request.fileName);

    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL *easy = curl_easy_init();
    if (!easy) {
        result.failure = Failure::Network;
        result.errorText = reason("FtpNoLibrary");
        return result;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray user = request.user.toUtf8();
    QByteArray password = request.password.toUtf8();
    curl_slist *quote = nullptr;
    // libcurl runs the quote list after the log-in and before it enters the folders of the URL,
    // which are therefore taken from this base folder.
    if (!request.baseFolder.isEmpty())
        quote = curl_slist_append(quote, ("CWD " + request.baseFolder.toUtf8()).constData());

    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    // Keeps libcurl from using signals for its time-outs, which would not suit a transfer on a
    // worker thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    // A size of -1 means unknown; a count of the LF text would be too small once libcurl has added
    // the CRs.
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Upload::read);
    curl_easy_setopt(easy, CURLOPT_READDATA, &upload);
    curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, request.binary ? 0L : 1L);
    // A null pointer selects passive mode; "-" selects active mode and lets libcurl take the
    // machine's default address.
    curl_easy_setopt(easy, CURLOPT_FTPPORT, request.passive ? nullptr : "-");
    // Passive: the data connection goes to the control connection's host,
    // whatever address the server's PASV reply names.
    curl_easy_setopt(easy, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    upload.easy = easy;
    curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &Upload::sockopt);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, &upload);
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_MULTICWD));
    // After a failed CWD libcurl sends MKD and then tries CWD again even when MKD failed, so a
    // folder that appeared in between does no harm. This covers the folders of the URL, not the
    // CWD of the quote list.
    curl_easy_setopt(easy, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(easy, CURLOPT_QUOTE, quote);
    if (request.connectTimeoutMs > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    if (request.idleTimeoutMs > 0) {
        // Under 1 byte per second for the whole time counts as idle. These two options take whole
        // seconds: 60000 ms gives 60, and 500 ms is raised to 1, because a low-speed time of 0
        // would switch the check off.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(std::max(1, request.idleTimeoutMs / 1000)));
        curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(std::max(1, request.idleTimeoutMs / 1000)));
        curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, long(request.idleTimeoutMs));
    }
    // Without this libcurl does not call the progress function.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Upload::progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &upload);
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Upload::debug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &upload);
    // Needed for the debug callback, which otherwise gets no replies to remember.
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);

    const CURLcode code = abort.isAborted() ? CURLE_ABORTED_BY_CALLBACK : curl_easy_perform(easy);
    long serverCode = 0;
    // The code must be read before the handle goes. The quote list is freed after the handle,
    // because libcurl uses the list without copying it.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &serverCode);
    curl_easy_cleanup(easy);
    curl_slist_free_all(quote);
    password.fill('\0');

    result.failure = failureOf(code);
    // On success serverCode and serverReply keep their defaults; they are filled for failures.
    if (result.ok())
        return result;
    result.serverCode = int(serverCode);
    result.serverReply = decodeText(upload.lastReply);
    // A failed CWD from the quote list says only "QUOT command failed".
    QString text = code == CURLE_QUOTE_ERROR
        ? reason("FtpNoFolder").arg(request.baseFolder)
        : ftpFailureText(code, QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code)));
    if (result.failure == Failure::Aborted)
        text = reason("Aborted");
    // The flag set by the accept check overrides both the kind and the text derived from the
    // libcurl code, which does not tell why the socket was refused.
    if (upload.strangerRefused) {
        result.failure = Failure::Network;
        text = reason("FtpStranger");
    }
    // FTP codes from 400 on are refusals, such as 550; a positive reply such as 226 would explain
    // nothing and is left out.
    if (result.serverCode >= 400 && !result.serverReply.isEmpty())
        text += QLatin1Char(' ') + reason("FtpServerReply").arg(result.serverReply);
    result.errorText = text;
    return result;
}

FtpResult ftpUploadInEventLoop(const FtpUpload &upload, const AbortToken &abort)
{
    if (!QCoreApplication::instance())
        return ftpUpload(upload, abort);
    FtpResult result;
    QEventLoop loop;
    std::thread worker([&] {
        result = ftpUpload(upload, abort);
        // The quit is queued to the loop's thread, so it still takes effect when the worker
        // finishes before exec() has begun; a direct call could be lost then.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    // result and loop are locals that the worker uses, so it must have ended before they are read
    // or destroyed.
    worker.join();
    return result;
}

} // namespace vt::net
