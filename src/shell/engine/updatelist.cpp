/*
 * Turns the enciphered lines of an update list into at most one offer for each part of the
 * installation, and holds the checks around it: the list's signature and the address a listed file
 * is fetched from. EvaluateUpdateList deciphers a line, has ParseUpdateLine cut and check it, and
 * keeps the highest applicable version in the slot of its part. A malformed line ends the
 * evaluation with an error code, while a line for another known distributor or language is passed
 * over. Evaluation does not look at the signature; that is a separate call over the raw bytes of
 * the list.
 */
#include "shell/engine/updatelist.h"

#include "common/cipher.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>

#include <nettle/eddsa.h>

namespace vt {

namespace {

// Both tables are indexed by UpdateSlot and must keep its order. A word out of place would file
// one part's update under another part.
const char *const kPartWords[SlotCount] = {"KOMPLETT", "DATENBANK", "HILFE", "DOKU", "PROGRAMM"};
const char *const kDownloadNames[SlotCount] = {"SETUP.EXE", "DB.ZIP", "HILFE.ZIP", "DOKU.ZIP", "ORVANTA.ZIP"};

// The comparison is case-sensitive, which works because ParseUpdateLine upper-cases the part word
// first.
int slotOfPart(const QString &word)
{
    for (int i = 0; i < SlotCount; ++i)
        if (word == QLatin1String(kPartWords[i]))
            return i;
    return -1;
}

// Takes the text up to the next ";" off the front of rest; false when there is none.
bool nextField(QString &rest, QString &field)
{
    // A field counts only when a ";" closes it, the last one included. From "A;B" the first call
    // takes "A" and leaves "B"; the second fails and changes neither argument.
    const qsizetype end = rest.indexOf(QLatin1Char(';'));
    if (end < 0)
        return false;
    field = rest.left(end);
    rest.remove(0, end + 1);
    return true;
}

bool isSha256Hex(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text)
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return false;
    return true;
}

QString dateText(double serial)
{
    // The day count becomes seconds, and the added half second rounds to the nearest whole one:
    // 1.5 days give 129600 seconds.
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    return QLocale().toString(base.addSecs(qint64(serial * 86400.0 + 0.5)), QLocale::ShortFormat);
}

} // namespace

QString SlotPartWord(int slot)
{
    return slot >= 0 && slot < SlotCount ? QString::fromLatin1(kPartWords[slot]) : QString();
}

QString SlotDownloadName(int slot)
{
    return slot >= 0 && slot < SlotCount ? QString::fromLatin1(kDownloadNames[slot]) : QString();
}

QString InstalledVersions::installed(int slot) const
{
    switch (slot) {
    case SlotSetup: return setup;
    case SlotDatabase: return database;
    case SlotHelp: return help;
    case SlotDocumentation: return documentation;
    case SlotProgram: return program;
    default: return {};
    }
}

// Fills out field by field, so after a failure it still holds what was read before the failing
// field. EvaluateUpdateList relies on that to name the part of a bad line. Text after the eleventh
// ";" is ignored.
bool ParseUpdateLine(const QString &plain, tinfodateifelder &out, bool *badDate)
{
    if (badDate)
        *badDate = false;
    out = {};
    QString rest = plain;
    QString f;
    std::array<quint32, 4> version{};
    if (!nextField(rest, f) || f.trimmed().isEmpty())
        return false;
    out.Vertrieb = f.trimmed().toUpper();
    if (!nextField(rest, f))
        return false;
    out.Sprache = f.trimmed().toUpper();
    if (out.Sprache != QLatin1String("DEUTSCH") && out.Sprache != QLatin1String("ENGLISCH")
        && out.Sprache != QLatin1String("FRANZ"))
        return false;
    if (!nextField(rest, f))
        return false;
    out.Teil = f.trimmed().toUpper();
    if (!nextField(rest, f) || !isSha256Hex(f.trimmed()))
        return false;
    out.Reserviert = f.trimmed().toLower();
    // A version that parses but consists of four zeros is refused, here and for the lowest version
    // below.
    if (!nextField(rest, f) || !ParseVersion(f, version) || version == std::array<quint32, 4>{})
        return false;
    out.Version = f.trimmed();
    if (!nextField(rest, f) || !ParseVersion(f, version) || version == std::array<quint32, 4>{})
        return false;
    out.MinVersion = f.trimmed();
    if (!nextField(rest, f) || f.trimmed().isEmpty())
        return false;
    out.Titel = f.trimmed();
    if (!nextField(rest, f) || f.trimmed().isEmpty())
        return false;
    out.Details = f.trimmed();
    if (!nextField(rest, f) || f.trimmed().isEmpty())
        return false;
    out.Datei = f.trimmed().toUpper();
    bool ok = false;
    if (!nextField(rest, f))
        return false;
    out.Groesse = f.trimmed().toLongLong(&ok);
    if (!ok || out.Groesse <= 0)
        return false;
    if (!nextField(rest, f))
        return false;
    QString date = f.trimmed();
    // A decimal comma is accepted too: "45000,25" is read as 45000.25.
    date.replace(QLatin1Char(','), QLatin1Char('.'));
    out.Datum = date.toDouble(&ok);
    if (!ok)
        return false;
    if (!(out.Datum > 0) || out.Datum > 2958465.0) { // beyond 31 December 9999
        if (badDate)
            *badDate = true;
        return false;
    }
    return true;
}

// Stops at the first bad line. Offers gathered from earlier lines are still in items then, so ok
// has to be looked at before them.
UpdateListResult EvaluateUpdateList(const QStringList &cipheredLines, const InstalledVersions &installed)
{
    UpdateListResult result;
    for (const QString &line : cipheredLines) {
        QString plain;
        try {
            DecryptString(line.trimmed(), plain);
        } catch (const CipherError &) {
            // An empty text fails at the first field of ParseUpdateLine, so a line that cannot be
            // deciphered ends as xc882 with an empty part word.
            plain.clear();
        }
        tinfodateifelder fields;
        if (!ParseUpdateLine(plain, fields, &result.badDate)) {
            result.errorCode = QStringLiteral("xc882");
            result.errorPart = fields.Teil;
            return result;
        }
        // A distributor nobody knows makes the whole list invalid; a known one that is not ours
        // only skips the line further down.
        if (!installed.knownDistributors.contains(fields.Vertrieb, Qt::CaseInsensitive)) {
            result.errorCode = QStringLiteral("xc882");
            result.errorPart = fields.Teil;
            return result;
        }
        const int slot = slotOfPart(fields.Teil);
        if (slot < 0) {
            result.errorCode = QStringLiteral("xc881");
            result.errorPart = fields.Teil;
            return result;
        }
        if (fields.Vertrieb.compare(installed.distributor, Qt::CaseInsensitive) != 0
            || fields.Sprache != installed.languageWord.toUpper())
            continue;
        const QString current = installed.installed(slot);
        // With lowest version 2.0 and new version 2.5, an installed 2.0 or 2.4 gets the offer,
        // while 1.9 and 2.5 do not.
        if (CompareVersions(fields.MinVersion, current) > 0 || CompareVersions(current, fields.Version) >= 0)
            continue;
        tupdateinfofelder &s = result.items[size_t(slot)];
        // On equal versions the line that came first stays.
        if (!s.NotAvailable && CompareVersions(fields.Version, s.Version) <= 0)
            continue; // the highest applicable version wins
        s.NotAvailable = false;
        s.Version = fields.Version;
        s.DateText = dateText(fields.Datum);
        s.Title = fields.Titel;
        s.Details = fields.Details;
        s.FilePath = fields.Datei;
        s.Size = fields.Groesse;
        s.Sha256 = QByteArray::fromHex(fields.Reserviert.toLatin1());
        result.updatesFound = true;
    }
    result.ok = true;
    return result;
}

bool VerifyUpdateListSignature(const QByteArray &list, const QByteArray &signature, const QString &publicKeyHex,
                               QString *error)
{
    auto fail = [error](const char *text) {
        if (error)
            *error = QString::fromLatin1(text);
        return false;
    };
    const QString keyText = publicKeyHex.trimmed();
    const QByteArray key = QByteArray::fromHex(keyText.toLatin1());
    // fromHex skips characters that are not hexadecimal digits, so the key is written back and
    // compared with the configured text; a stray character would otherwise go unnoticed.
    if (keyText.size() != 2 * ED25519_KEY_SIZE || key.size() != ED25519_KEY_SIZE
        || key.toHex() != keyText.toLower().toLatin1())
        return fail("no valid public key for update lists is configured");
    QByteArray sig = signature;
    // The two forms cannot be confused: 64 raw bytes are 88 characters as Base64.
    if (sig.size() != ED25519_SIGNATURE_SIZE) {
        try {
            sig = decodeBase64Strict(signature.trimmed());
        } catch (const CipherError &) {
            sig.clear();
        }
    }
    if (sig.size() != ED25519_SIGNATURE_SIZE)
        return fail("the signature of the update list is malformed");
    // The key and signature pointers carry no length, so the size checks above must come first.
    if (!ed25519_sha512_verify(reinterpret_cast<const uint8_t *>(key.constData()), size_t(list.size()),
                               reinterpret_cast<const uint8_t *>(list.constData()),
                               reinterpret_cast<const uint8_t *>(sig.constData())))
        return fail("the signature of the update list does not match");
    return true;
}

QString UpdateFileUrl(const QString &baseUrl, const QString &filePath, QString *error)
{
    auto fail = [error](const char *text) {
        if (error)
            *error = QString::fromLatin1(text);
        return QString();
    };
    // The closing "/" makes joining work and also sharpens the prefix check at the end: without it
    // a base folder "upd" would match "updates" too.
    QString base = baseUrl.trimmed();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QUrl baseParsed(base, QUrl::StrictMode);
    if (!baseParsed.isValid() || (baseParsed.scheme() != QLatin1String("http") && baseParsed.scheme() != QLatin1String("https")))
        return fail("the base address of the update server is not an http or https address");
    QString path = filePath.trimmed();
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.isEmpty())
        return fail("the update list names no file");
    // "?" and "#" would end the path, ":" and "@" belong to ports, schemes and user info, and "%"
    // could hide dots or slashes from the segment check below.
    for (const QChar c : path)
        if (c.unicode() < 0x20 || c == QLatin1Char('\\') || c == QLatin1Char('?') || c == QLatin1Char('#')
            || c == QLatin1Char('%') || c == QLatin1Char(':') || c == QLatin1Char('@'))
            return fail("the update list names a file outside the update server");
    // An empty segment comes from a doubled or a trailing slash, so "A//B" and "A/" are refused.
    for (const QString &segment : path.split(QLatin1Char('/')))
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return fail("the update list names a file outside the update server");
    const QUrl full(base + path, QUrl::StrictMode);
    // The joined address is parsed and compared with the base once more, so the result does not
    // rest on the character checks alone. A base address with user info is refused here as well.
    if (!full.isValid() || full.host() != baseParsed.host() || full.port() != baseParsed.port()
        || !full.userInfo().isEmpty() || !full.path().startsWith(baseParsed.path()))
        return fail("the update list names a file outside the update server");
    return full.toString(QUrl::FullyEncoded);
}

QString DefaultUpdateBaseUrl(const QString &listUrl)
{
    // The slash is kept: "a/b/list" gives "a/b/". Without one the result is empty, which
    // UpdateFileUrl refuses as a base address.
    const qsizetype slash = listUrl.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : listUrl.left(slash + 1);
}

} // namespace vt
