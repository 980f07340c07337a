#pragma once

// Uploads one file to an FTP server through libcurl. Only plain ftp is
// spoken; user name and password travel as options, never inside an address,
// so they appear in no URL, log or error text. The connection is always
// direct (no proxy from the environment).

#include "common/net/http.h"

#include <QString>

namespace vt::net {

struct FtpUpload {
    QString host;
    int port = 21;
    QString user;
    QString password;
    // Folder the server must already have; "/x" is absolute, "x" is taken
    // from the log-in folder. Empty: the log-in folder.
    QString baseFolder;
    // Folders below baseFolder, created when missing: each one safe component.
    QStringList subFolders;
    QString fileName;  // one safe component
    QString localFile; // the bytes to send
    bool binary = true;   // false: ASCII (TYPE A), each line end sent as one CRLF
    // false: active mode, the server connects back; a connection from any
    // other address than the server's is refused.
    bool passive = true;
    int connectTimeoutMs = 30000;
    int idleTimeoutMs = 60000;
};

struct FtpResult {
    Failure failure = Failure::None;
    int serverCode = 0;   // the server's last reply code; 0 when none came
    QString serverReply;  // that reply's text as the server sent it
    QString errorText;    // empty on success
    bool ok() const { return failure == Failure::None; }
};

// Why an upload failed, in the interface language, for a libcurl result code
// (CURLcode). detail, libcurl's own English text, is added only where the
// code tells no more than that the transfer failed.
QString ftpFailureText(int curlCode, const QString &detail);

// For ASCII mode: every line end (CRLF, LF or a lone CR) becomes one LF.
// libcurl puts a CR before every LF it sends in ASCII mode, so text that
// already had CRLF would otherwise arrive with two CRs per line.
QByteArray toLfLineEnds(const QByteArray &text);

// Whether an active-mode data connection from dataPeer comes from the host of
// the control connection (controlPeer); IPv4-mapped IPv6 addresses count as
// their IPv4 address. An unknown control peer matches nothing.
bool sameFtpPeer(const QString &dataPeer, const QString &controlPeer);

// A name the server would take as something else (an empty name, ".", "..",
// a separator, a control character) or a host with characters that no host
// name has; empty when the request may be sent.
QString checkFtpUpload(const FtpUpload &upload);

// Runs in the calling thread. Never throws.
FtpResult ftpUpload(const FtpUpload &upload, const AbortToken &abort = {});
// The same for the UI thread, which keeps processing events while it waits.
FtpResult ftpUploadInEventLoop(const FtpUpload &upload, const AbortToken &abort = {});

} // namespace vt::net
