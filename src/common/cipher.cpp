/*
 * Turns texts and raw bytes into CAST-128 cipher bytes and back. EncryptString picks a byte form
 * for the text, enciphers it and writes Base64; DecryptString takes the same steps in reverse.
 * encryptBytes and decryptBytes set up a new cipher object per call, so no cipher state passes
 * from one call to the next.
 */
#include "common/cipher.h"

#include "common/globvars.h"
#include "common/textcodec.h"

#include <nettle/cast128.h>
#include <nettle/cfb.h>
#include <nettle/sha1.h>

namespace vt {

namespace {

// One cipher context for one call; its key material is wiped when it ends.
class Cast128Cfb8
{
public:
    explicit Cast128Cfb8(const QByteArray &keyString)
    {
        uint8_t digest[SHA1_DIGEST_SIZE];
        sha1_ctx sha;
        sha1_init(&sha);
        sha1_update(&sha, size_t(keyString.size()), reinterpret_cast<const uint8_t *>(keyString.constData()));
        sha1_digest(&sha, sizeof digest, digest);
        // The key takes 16 bytes, so the last four of the 20 digest bytes go unused.
        cast128_set_key(&m_ctx, digest);
        const uint8_t ones[CAST128_BLOCK_SIZE] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        // The register comes from the key alone, so no starting value has to be stored beside the
        // cipher bytes. The key must be set before this call.
        cast128_encrypt(&m_ctx, CAST128_BLOCK_SIZE, m_register, ones);
        memset(digest, 0, sizeof digest);
        memset(&sha, 0, sizeof sha);
    }
    ~Cast128Cfb8()
    {
        // Burn the key schedule and the register.
        volatile uint8_t *p = reinterpret_cast<volatile uint8_t *>(&m_ctx);
        // Writing through a volatile pointer makes the compiler keep these stores, although
        // nothing reads the object afterwards.
        for (size_t i = 0; i < sizeof m_ctx; ++i)
            p[i] = 0;
        volatile uint8_t *r = m_register;
        for (size_t i = 0; i < sizeof m_register; ++i)
            r[i] = 0;
    }
    Cast128Cfb8(const Cast128Cfb8 &) = delete;
    Cast128Cfb8 &operator=(const Cast128Cfb8 &) = delete;

    // The output is as long as the input, with no padding. The call moves m_register on, so a
    // second call on the same object would continue the stream, not start a new one.
    QByteArray encrypt(const QByteArray &in)
    {
        QByteArray out(in.size(), Qt::Uninitialized);
        if (!in.isEmpty())
            cfb8_encrypt(&m_ctx, reinterpret_cast<nettle_cipher_func *>(cast128_encrypt), CAST128_BLOCK_SIZE,
                         m_register, size_t(in.size()), reinterpret_cast<uint8_t *>(out.data()),
                         reinterpret_cast<const uint8_t *>(in.constData()));
        return out;
    }
    QByteArray decrypt(const QByteArray &in)
    {
        QByteArray out(in.size(), Qt::Uninitialized);
        // Cipher feedback runs the block cipher forwards in both directions, hence cast128_encrypt
        // here too.
        if (!in.isEmpty())
            cfb8_decrypt(&m_ctx, reinterpret_cast<nettle_cipher_func *>(cast128_encrypt), CAST128_BLOCK_SIZE,
                         m_register, size_t(in.size()), reinterpret_cast<uint8_t *>(out.data()),
                         reinterpret_cast<const uint8_t *>(in.constData()));
        return out;
    }

private:
    cast128_ctx m_ctx;
    uint8_t m_register[CAST128_BLOCK_SIZE];
};

} // namespace

QByteArray encryptBytes(const QByteArray &plain, const QByteArray &keyString)
{
    Cast128Cfb8 cipher(keyString);
    return cipher.encrypt(plain);
}

QByteArray decryptBytes(const QByteArray &cipherBytes, const QByteArray &keyString)
{
    Cast128Cfb8 cipher(keyString);
    return cipher.decrypt(cipherBytes);
}

QByteArray decodeBase64Strict(const QByteArray &text)
{
    static const char *kMessage = "Base64: Incorrect string format";
    // Qt accepts text whose padding is left out, so the length is tested first: "QUI" is refused,
    // "QUI=" goes on to the decoder. An empty text passes and gives no bytes.
    if (text.size() % 4 != 0)
        throw CipherError(kMessage);
    const auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        throw CipherError(kMessage);
    return result.decoded;
}

QByteArray plainTextBytes(const QString &text)
{
    const QByteArray windows = toWindows1252(text);
    const bool fits = fromWindows1252(windows) == text;
    // Non-ASCII Windows-1252 bytes that also form valid UTF-8 ("Ã¤") would be
    // read back as UTF-8 and change; such texts go as UTF-8, which reads back
    // as itself.
    bool ascii = true;
    for (const char c : windows)
        ascii = ascii && uchar(c) < 0x80;
    if (fits && (ascii || !isValidUtf8(windows)))
        return windows;
    return text.toUtf8();
}

QString plainTextFromBytes(const QByteArray &bytes)
{
    // UTF-8 must be tried first, since plainTextBytes picks its form on that condition.
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : fromWindows1252(bytes);
}

void EncryptString(const QString &plain, QString &cipher)
{
    const QByteArray bytes = encryptBytes(plainTextBytes(plain), InstallationSettings.CipherKey);
    cipher = QString::fromLatin1(bytes.toBase64());
}

void DecryptString(const QString &cipher, QString &plain)
{
    // A malformed text throws here, before plain is assigned, so the caller's old value stays.
    const QByteArray bytes = decodeBase64Strict(cipher.toLatin1());
    plain = plainTextFromBytes(decryptBytes(bytes, InstallationSettings.CipherKey));
}

} // namespace vt
