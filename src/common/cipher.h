#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace vt {

// Raised by DecryptString for text that is not Base64 (the message is the
// program's fixed text "Base64: Incorrect string format").
class CipherError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The string cipher of stored passwords and of the update list: CAST-128 in
// cipher-feedback mode with 8-bit feedback, keyed with the first 128 bits of
// the SHA-1 digest of the key string, the feedback register starting as the
// encryption of eight 0xFF bytes; the cipher bytes are written as Base64.
// The key string is the installation setting CipherKey unless one is given.
// Texts are enciphered as Windows-1252 bytes, as stores written by earlier
// versions hold them, when every character fits (see plainTextBytes), else as
// UTF-8; deciphered bytes that are valid UTF-8 are read as UTF-8, others as
// Windows-1252.
void EncryptString(const QString &plain, QString &cipher);
void DecryptString(const QString &cipher, QString &plain);

// The bytes a text is enciphered as, and the text of deciphered bytes.
QByteArray plainTextBytes(const QString &text);
QString plainTextFromBytes(const QByteArray &bytes);

QByteArray encryptBytes(const QByteArray &plain, const QByteArray &keyString);
QByteArray decryptBytes(const QByteArray &cipherBytes, const QByteArray &keyString);

// Strict RFC 4648 Base64; throws CipherError on a malformed text.
QByteArray decodeBase64Strict(const QByteArray &text);

} // namespace vt
