#pragma once

#include "common/versions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

namespace vt {

// The fields of one plain line of the update list, in their order.
struct tinfodateifelder {
    QString Vertrieb;   // distributor identifier (upper-cased)
    QString Sprache;    // language word (upper-cased)
    QString Teil;       // part word (upper-cased)
    QString Reserviert; // the file's SHA-256, 64 hexadecimal digits
    QString Version;    // new version
    QString MinVersion; // lowest installed version the update applies to
    QString Titel;
    QString Details;
    QString Datei;      // path of the file on the update server (upper-cased)
    qint64 Groesse = 0; // size in bytes
    double Datum = 0;   // release date, days since 30 December 1899
};

// One updatable part of the installation.
struct tupdateinfofelder {
    bool NotAvailable = true;
    QString Version;
    QString DateText;
    QString Title;
    QString Details;
    QString FilePath;
    bool Selected = false;
    QString LocalFile;
    qint64 Size = 0;
    QByteArray Sha256; // 32 bytes
};

// The five parts, in the order they are offered, downloaded and installed.
enum UpdateSlot { SlotSetup, SlotDatabase, SlotHelp, SlotDocumentation, SlotProgram, SlotCount };
using UpdateSlots = std::array<tupdateinfofelder, SlotCount>;

QString SlotPartWord(int slot);     // "KOMPLETT", "DATENBANK", ...
QString SlotDownloadName(int slot); // "SETUP.EXE", "DB.ZIP", ...

// What is installed, as the update list is compared with it.
struct InstalledVersions {
    QString setup, database, help, documentation, program;
    QString distributor;          // this build's identifier
    QStringList knownDistributors; // every identifier a line may carry
    QString languageWord;         // "ENGLISCH", "DEUTSCH" or "FRANZ"
    QString installed(int slot) const;
};

// Cuts and checks the eleven fields of a plain line; false at the first field
// that fails. *badDate is set when field 11 reads as a number that is not
// above zero.
bool ParseUpdateLine(const QString &plain, tinfodateifelder &out, bool *badDate = nullptr);

// The result of reading an update list.
struct UpdateListResult {
    bool ok = false;
    QString errorCode;   // "xc882" (invalid line), "xc881" (unknown part) ...
    QString errorPart;   // the part word of the line that failed
    UpdateSlots items;
    bool updatesFound = false;
    bool badDate = false; // the failing line's date field read as a number not above zero
};

// Deciphers and evaluates every line of the list: a line applies when its
// distributor and language are ours and lowest <= installed < new version; a
// later applicable line for a part wins only with a higher version.
UpdateListResult EvaluateUpdateList(const QStringList &cipheredLines, const InstalledVersions &installed);

// The list is trusted only with a valid Ed25519 signature of its exact bytes
// under the configured public key (64 hexadecimal digits). An empty or
// malformed key refuses every list. The signature is 64 raw bytes or their
// Base64 text.
bool VerifyUpdateListSignature(const QByteArray &list, const QByteArray &signature, const QString &publicKeyHex,
                               QString *error = nullptr);

// The address of a file of the list below the server's base address. Empty
// (with *error) when the path would leave it: "..", a scheme, another host,
// user info, a backslash or a control character.
QString UpdateFileUrl(const QString &baseUrl, const QString &filePath, QString *error = nullptr);

// The base address of the update files when none is configured: the folder
// of the list's address.
QString DefaultUpdateBaseUrl(const QString &listUrl);

} // namespace vt
