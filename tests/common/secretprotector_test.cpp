/*
 * Exercises sealing and opening of secret texts with a key kept in a file. The first Protect on a
 * path makes the key there; further objects built on the same path stand for later runs that have
 * to read it back. Tests then alter the sealed text, the key's permissions or its existence
 * between the two objects, and read the outcome from the return value, the output string and
 * ErrorText.
 */
#include "common/secretprotector.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using vt::SecretProtector;

namespace {

// The folders cfg/veltrane do not exist in the fresh temporary folder, so the first Protect has to
// make them along with the key.
struct SecretProtectorTest : ::testing::Test {
    QTemporaryDir dir;
    QString keyFile() const { return dir.filePath(QStringLiteral("cfg/veltrane/secret.key")); }
};

TEST_F(SecretProtectorTest, RoundTripsAndCreatesAPrivateKeyFile)
{
    SecretProtector protector(keyFile());
    const QString secret = QStringLiteral("pä$$ wörd=;\"x");
    const QString sealed = protector.Protect(secret);
    ASSERT_TRUE(SecretProtector::IsProtected(sealed)) << protector.ErrorText().toStdString();
    EXPECT_FALSE(sealed.contains(QStringLiteral("w")) && sealed.contains(secret));
    EXPECT_NE(sealed, protector.Protect(secret)) << "each sealing takes a fresh nonce";

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(QFile(keyFile()).size(), 32);

    QString back;
    SecretProtector another(keyFile()); // a later run reads the same key
    ASSERT_TRUE(another.Unprotect(sealed, back)) << another.ErrorText().toStdString();
    EXPECT_EQ(back, secret);
}

TEST_F(SecretProtectorTest, RefusesChangedCutOrForeignValues)
{
    SecretProtector protector(keyFile());
    const QString sealed = protector.Protect(QStringLiteral("password"));
    QString flipped = sealed;
    // Twenty characters past the prefix lies within the sealed text. An A becomes B and anything
    // else becomes A, so the character is sure to differ.
    const qsizetype at = SecretProtector::Prefix().size() + 20;
    flipped[at] = flipped[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');

    QTemporaryDir otherDir;
    SecretProtector foreign(otherDir.filePath(QStringLiteral("k")));
    const QString foreignSealed = foreign.Protect(QStringLiteral("password"));

    for (const QString &bad : {flipped, sealed.left(sealed.size() - 4), foreignSealed,
                               QStringLiteral("password"), SecretProtector::Prefix() + QStringLiteral("!!")}) {
        // The old content shows that a refused value empties the output instead of leaving it.
        QString out = QStringLiteral("old");
        EXPECT_FALSE(protector.Unprotect(bad, out)) << bad.toStdString();
        EXPECT_TRUE(out.isEmpty());
        EXPECT_FALSE(protector.ErrorText().isEmpty());
    }
}

TEST_F(SecretProtectorTest, RefusesAKeyOthersCanRead)
{
    SecretProtector protector(keyFile());
    const QString sealed = protector.Protect(QStringLiteral("pw"));
    ASSERT_EQ(::chmod(QFile::encodeName(keyFile()).constData(), 0644), 0);
    // A new object has to read the key from disk and so meets the widened mode.
    SecretProtector later(keyFile());
    QString out;
    EXPECT_FALSE(later.Unprotect(sealed, out));
    EXPECT_TRUE(later.ErrorText().contains(QStringLiteral("0600")));
    EXPECT_TRUE(later.Protect(QStringLiteral("pw")).isEmpty());
}

TEST_F(SecretProtectorTest, MissingKeyFailsWithoutCreatingOne)
{
    SecretProtector protector(keyFile());
    const QString sealed = protector.Protect(QStringLiteral("pw"));
    QFile::remove(keyFile());
    SecretProtector later(keyFile());
    QString out;
    EXPECT_FALSE(later.Unprotect(sealed, out));
    EXPECT_FALSE(QFile::exists(keyFile()));
    EXPECT_TRUE(later.Protect(QString()).isEmpty());
}

} // namespace
