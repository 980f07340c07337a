/*
 * Checks the text cipher from the bottom up: the library's block cipher alone, then encryptBytes
 * and decryptBytes against fixed answers, then EncryptString and DecryptString, which take no key
 * argument. Text passes through plainTextBytes, gets enciphered and ends up as Base64; reading
 * back goes the other way and has to work out which of two encodings the bytes are in. The tests
 * that need a key of the program's own take it from the shared InstallationSettings.CipherKey and
 * leave it unchanged.
 */
#include "common/cipher.h"
#include "common/globvars.h"

#include <gtest/gtest.h>
#include <nettle/cast128.h>

using namespace vt;

// RFC 2144, appendix B.1: the 128-bit key test of the block cipher itself.
TEST(Cipher, Cast128PrimitiveMatchesRfc2144)
{
    const uint8_t key[16] = {0x01, 0x23, 0x45, 0x67, 0x12, 0x34, 0x56, 0x78,
                             0x23, 0x45, 0x67, 0x89, 0x34, 0x56, 0x78, 0x9A};
    const uint8_t plain[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    const uint8_t expected[8] = {0x23, 0x8B, 0x4F, 0xE5, 0x84, 0x7E, 0x44, 0xB2};
    // The context must be keyed before use. The length 8 is exactly one block, so no chaining or
    // feedback takes part in this result.
    cast128_ctx ctx;
    cast128_set_key(&ctx, key);
    uint8_t out[8];
    cast128_encrypt(&ctx, 8, out, plain);
    EXPECT_EQ(0, memcmp(out, expected, 8));
}

// Vectors computed outside this code base: the block cipher from another
// library, SHA-1, the 8-bit feedback loop and Base64 from a separate script.
TEST(Cipher, KnownAnswers)
{
    // The cipher text is as long as the plain text: 15 bytes in the last case give 20 Base64
    // characters, which are 15 bytes again. So nothing is padded or put in front, and lengths that
    // are no multiple of the 8-byte block must work.
    const struct {
        const char *keyHex;
        const char *plainHex;
        const char *cipher;
    } cases[] = {
        {"5a3c91e7b40d", "736563726574", "0e7GU4jd"},
        {"5a3c91e7b40d", "48656c6c6f2c20576f726c64212030313233343536373839", "6pwHIXxIpS4CCdLjSbETPqebSuLDzlph"},
        {"616263646566", "00112233445566778899aabbccddeeff", "XrbrIwaUqDAbm91M4X/++A=="},
        {"5a3c91e7b40d", "4b656e6e776f72742dc3a4c3b6c3bc", "6YisUi+U32C10N8deQIu"},
    };
    for (const auto &c : cases) {
        const QByteArray key = QByteArray::fromHex(c.keyHex);
        const QByteArray plain = QByteArray::fromHex(c.plainHex);
        EXPECT_EQ(encryptBytes(plain, key).toBase64(), QByteArray(c.cipher)) << c.plainHex;
        EXPECT_EQ(decryptBytes(QByteArray::fromBase64(c.cipher), key), plain) << c.cipher;
    }
}

TEST(Cipher, StringsRoundTripUnderTheKeySetting)
{
    // All 256 byte values, so that neither a zero byte nor a high one ends or alters the data.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    const QByteArray key = InstallationSettings.CipherKey;
    EXPECT_EQ(decryptBytes(encryptBytes(all, key), key), all);

    for (const QString &plain : {QString(), QStringLiteral("p"), QStringLiteral("Passwört € 😀")}) {
        QString cipher, back;
        EncryptString(plain, cipher);
        // Empty text stays empty in both directions, while a single character must already give a
        // cipher text.
        EXPECT_EQ(cipher.isEmpty(), plain.isEmpty());
        DecryptString(cipher, back);
        EXPECT_EQ(back, plain);
    }
    // Equal plain texts give equal cipher texts: every call starts afresh.
    QString a, b;
    EncryptString(QStringLiteral("same"), a);
    EncryptString(QStringLiteral("same"), b);
    EXPECT_EQ(a, b);
}

TEST(Cipher, TextsGoAsWindows1252WhenTheyFitAndReadBackEitherWay)
{
    // The third case is the trap. "Ã¤" fits Windows-1252 as c3 a4, but those two bytes are also
    // valid UTF-8 for "ä", so it has to go as UTF-8 to read back unchanged. In the second case f6
    // followed by "r" is no valid UTF-8, which leaves only Windows-1252.
    const struct {
        const char *plain;   // UTF-8
        QByteArray bytes;    // enciphered as
    } cases[] = {
        {"secret", "secret"},
        {"Passwört €", QByteArray("Passw\xf6rt \x80")},
        {"Ã¤", "\xc3\x83\xc2\xa4"},               // its Windows-1252 bytes would read as "ä"
        {"Ключ", "\xd0\x9a\xd0\xbb\xd1\x8e\xd1\x87"}, // does not fit
    };
    for (const auto &c : cases) {
        const QString plain = QString::fromUtf8(c.plain);
        EXPECT_EQ(plainTextBytes(plain), c.bytes) << c.plain;
        EXPECT_EQ(plainTextFromBytes(c.bytes), plain) << c.plain;
        QString cipher, back;
        EncryptString(plain, cipher);
        DecryptString(cipher, back);
        EXPECT_EQ(back, plain) << c.plain;
    }
    // A password an old store enciphered as Windows-1252 bytes.
    const QString old = QString::fromLatin1(
        encryptBytes(QByteArray("Kennwort-\xe4\xf6\xfc"), InstallationSettings.CipherKey).toBase64());
    QString plain;
    DecryptString(old, plain);
    EXPECT_EQ(plain, QStringLiteral("Kennwort-äöü"));
}

TEST(Cipher, MalformedBase64IsRejected)
{
    QString plain;
    // Lengths 3 and 5 are no multiple of four, "!" is outside the alphabet, and "a===" has one
    // padding sign too many. A call that returns without throwing reaches ADD_FAILURE, and the
    // loop still tries the remaining texts.
    for (const char *bad : {"abc", "ab!d", "a===", "abcde"}) {
        try {
            DecryptString(QString::fromLatin1(bad), plain);
            ADD_FAILURE() << bad;
        } catch (const CipherError &e) {
            EXPECT_STREQ(e.what(), "Base64: Incorrect string format");
        }
    }
}
