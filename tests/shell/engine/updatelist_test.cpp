/*
 * Runs plain update lines through the test cipher, feeds them to EvaluateUpdateList against one
 * fixed set of installed versions, and checks which updates are offered and which lists are
 * refused with which code. The signature test works on the list's raw bytes before any splitting,
 * and the last two tests check how file addresses are built and how versions are ordered. The
 * tests share no state: every list is built afresh, and the installed versions come from one
 * function.
 */
#include "shell/engine/updatelist.h"

#include "support/updatefixtures.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vt;

namespace {

// The version tables below are built around database 3.0.0.0. Two distributors are known but only
// VELTRANE is the installed one, so a VTOEM line is skipped while an unlisted name refuses the
// list.
InstalledVersions installed()
{
    InstalledVersions v;
    v.setup = QStringLiteral("3.1");
    v.database = QStringLiteral("3.0.0.0");
    v.help = QStringLiteral("3.1.0.1");
    v.documentation = QStringLiteral("3.1.0.0");
    v.program = QStringLiteral("3.1.0.4");
    v.distributor = QStringLiteral("VELTRANE");
    v.knownDistributors = {QStringLiteral("VELTRANE"), QStringLiteral("VTOEM")};
    v.languageWord = QStringLiteral("ENGLISCH");
    return v;
}

UpdateListResult evaluate(const QStringList &plainLines)
{
    const QByteArray list = test::cipheredList(plainLines);
    // Empty parts are dropped because a closing line break would otherwise leave an empty last
    // entry, and an empty line refuses the whole list.
    return EvaluateUpdateList(QString::fromLatin1(list).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), installed());
}

QString dbLine(const QString &version, const QString &lowest)
{
    return test::updateLine(QStringLiteral("DATENBANK"), version, lowest, QStringLiteral("DB/DB.ZIP"), "db");
}

} // namespace

TEST(UpdateList, DatabaseUpdateAppliesOnlyBetweenItsVersions)
{
    const struct {
        const char *version, *lowest;
        bool offered;
    } cases[] = {
        {"3.0.1.0", "3.0.0.0", true},
        {"3.0.1.0", "3.0.0.1", false}, // needs a newer installed version
        {"3.0.0.0", "3.0.0.0", false}, // already installed
        {"3.0.0.10", "2.0", true},     // four numbers, not digits
        {"2.9.9.9", "1.0", false},
    };
    for (const auto &c : cases) {
        const UpdateListResult r = evaluate({dbLine(QString::fromLatin1(c.version), QString::fromLatin1(c.lowest))});
        // A list that offers nothing is still a valid one, so ok must hold in the rows that expect
        // no update too.
        ASSERT_TRUE(r.ok) << c.version;
        EXPECT_EQ(!r.items[SlotDatabase].NotAvailable, c.offered) << c.version << " from " << c.lowest;
        EXPECT_EQ(r.updatesFound, c.offered);
    }
}

TEST(UpdateList, OtherDistributorOrLanguageIsSkippedButBadLinesRefuseTheList)
{
    const QString other = test::updateLine(QStringLiteral("HILFE"), QStringLiteral("9.0"), QStringLiteral("1.0"),
                                           QStringLiteral("H.ZIP"), "h", QStringLiteral("VTOEM"));
    const QString german = test::updateLine(QStringLiteral("HILFE"), QStringLiteral("9.0"), QStringLiteral("1.0"),
                                            QStringLiteral("H.ZIP"), "h", QStringLiteral("VELTRANE"), QStringLiteral("DEUTSCH"));
    UpdateListResult r = evaluate({other, german});
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.updatesFound);

    QString zeroSize = dbLine(QStringLiteral("3.0.1.0"), QStringLiteral("3.0.0.0"));
    // The replacement matches the size and date text that the helper writes. If that text changes,
    // nothing is replaced, the line stays good and its refusal case fails.
    zeroSize.replace(QStringLiteral(";2;45000.5;"), QStringLiteral(";0;45000.5;"));
    const QString unknownPart = test::updateLine(QStringLiteral("TREIBER"), QStringLiteral("9.0"), QStringLiteral("1.0"),
                                                 QStringLiteral("T.ZIP"), "t");
    const QString unknownDistributor = test::updateLine(QStringLiteral("HILFE"), QStringLiteral("9.0"), QStringLiteral("1.0"),
                                                        QStringLiteral("H.ZIP"), "h", QStringLiteral("NOBODY"));
    QString noHash = dbLine(QStringLiteral("3.0.1.0"), QStringLiteral("3.0.0.0"));
    // Only the 64 hex digits go; both semicolons stay, so the other fields keep their positions.
    noHash.replace(QRegularExpression(QStringLiteral(";[0-9a-f]{64};")), QStringLiteral(";;"));
    // The first case puts a good line before the bad one: a single bad line must refuse the whole
    // list, not just itself.
    const struct {
        QStringList lines;
        const char *code;
    } refused[] = {
        {{dbLine(QStringLiteral("3.0.1.0"), QStringLiteral("3.0.0.0")), zeroSize}, "xc882"},
        {{unknownPart}, "xc881"},
        {{unknownDistributor}, "xc882"},
        {{noHash}, "xc882"},
    };
    for (const auto &c : refused) {
        r = evaluate(c.lines);
        EXPECT_FALSE(r.ok) << c.lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(r.errorCode, QString::fromLatin1(c.code));
    }
    EXPECT_FALSE(EvaluateUpdateList({QStringLiteral("not base64 at all!")}, installed()).ok);
    // Trimming leaves one bare line that is accepted by itself, so the refusal after it can come
    // only from the added empty entry.
    const QString good = QString::fromLatin1(test::cipheredList({dbLine(QStringLiteral("3.0.1.0"), QStringLiteral("3.0.0.0"))})).trimmed();
    EXPECT_TRUE(EvaluateUpdateList({good}, installed()).ok);
    EXPECT_FALSE(EvaluateUpdateList({good, QString()}, installed()).ok); // an empty line
}

TEST(UpdateList, HighestApplicableVersionWinsAndSetupStandsAlone)
{
    const UpdateListResult r = evaluate({dbLine(QStringLiteral("3.0.2.0"), QStringLiteral("3.0.0.0")),
                                         dbLine(QStringLiteral("3.0.1.0"), QStringLiteral("3.0.0.0"))});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.items[SlotDatabase].Version, QStringLiteral("3.0.2.0"));
    EXPECT_EQ(r.items[SlotDatabase].Size, 2);
    // The hash is held as 32 raw bytes, decoded from the 64 hex digits in the line.
    EXPECT_EQ(r.items[SlotDatabase].Sha256.size(), 32);
    EXPECT_EQ(r.items[SlotDatabase].FilePath, QStringLiteral("DB/DB.ZIP"));
}

TEST(UpdateList, SignatureOverTheExactBytes)
{
    test::UpdateKeyPair keys;
    const QByteArray list = test::cipheredList({dbLine(QStringLiteral("3.0.1.0"), QStringLiteral("3.0.0.0"))});
    const QByteArray sig = keys.sign(list);
    QString error;
    EXPECT_TRUE(VerifyUpdateListSignature(list, sig, keys.publicKeyHex(), &error)) << error.toStdString();
    // The signature may also come as Base64 text with a line break at its end, and the error
    // pointer may be left out.
    EXPECT_TRUE(VerifyUpdateListSignature(list, sig.toBase64() + "\n", keys.publicKeyHex()));

    QByteArray tampered = list;
    // Choosing between two letters makes sure the byte really changes, whatever it was.
    tampered[5] = tampered[5] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(VerifyUpdateListSignature(tampered, sig, keys.publicKeyHex()));
    // Splitting would drop this extra line break, but the signature covers the bytes as they are,
    // so it must fail.
    EXPECT_FALSE(VerifyUpdateListSignature(list + "\r\n", sig, keys.publicKeyHex()));
    test::UpdateKeyPair other;
    other.privateKey.fill('\x17');
    EXPECT_FALSE(VerifyUpdateListSignature(list, sig, other.publicKeyHex()));
    EXPECT_FALSE(VerifyUpdateListSignature(list, sig, QString(), &error)); // no key: never accepted
    EXPECT_FALSE(error.isEmpty());
    // The key keeps its length, but its last two characters are no hex digits.
    EXPECT_FALSE(VerifyUpdateListSignature(list, sig, keys.publicKeyHex().left(62) + QStringLiteral("zz")));
    EXPECT_FALSE(VerifyUpdateListSignature(list, sig.left(63), keys.publicKeyHex()));
}

TEST(UpdateList, FileAddressesStayBelowTheBase)
{
    const QString base = QStringLiteral("http://127.0.0.1:8080/veltrane/");
    // Leading slashes are dropped, so "//evil.example.net/X" becomes a folder below the base
    // instead of naming another host. A path that is refused gives an empty address.
    const struct {
        const char *path;
        const char *url; // empty: refused
    } cases[] = {
        {"DB/DB.ZIP", "http://127.0.0.1:8080/veltrane/DB/DB.ZIP"},
        {"/HILFE.ZIP", "http://127.0.0.1:8080/veltrane/HILFE.ZIP"},
        {"../SECRET", ""},
        {"DB/../../X", ""},
        {"//evil.example.net/X", "http://127.0.0.1:8080/veltrane/evil.example.net/X"},
        {"HTTP://EVIL.EXAMPLE.NET/X", ""},
        {"USER@HOST/X", ""},
        {"A\\B", ""},
        {"%2E%2E/X", ""},
        {"A?B", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpdateFileUrl(base, QString::fromLatin1(c.path)), QString::fromLatin1(c.url)) << c.path;
    EXPECT_TRUE(UpdateFileUrl(QStringLiteral("ftp://host/"), QStringLiteral("A")).isEmpty());
    // The default base is the list's own address up to and including the last slash, so a file
    // path can be appended directly.
    EXPECT_EQ(DefaultUpdateBaseUrl(QStringLiteral("http://h/v/INFOVEL.DAT")), QStringLiteral("http://h/v/"));
}

TEST(UpdateList, VersionsCompareAsFourNumbers)
{
    // Compared as text, "10" would sort before "9"; as numbers, 9 < 10.
    EXPECT_LT(CompareVersions(QStringLiteral("3.0.0.9"), QStringLiteral("3.0.0.10")), 0);
    EXPECT_EQ(CompareVersions(QStringLiteral("3.1"), QStringLiteral("3.1.0.0")), 0);
    EXPECT_GT(CompareVersions(QStringLiteral("10.0"), QStringLiteral("9.9.9.9")), 0);
    EXPECT_LT(CompareVersions(QStringLiteral("x"), QStringLiteral("0.0.0.1")), 0);
    std::array<quint32, 4> v{};
    EXPECT_FALSE(ParseVersion(QStringLiteral("1.2.3.4.5"), v));
    EXPECT_FALSE(ParseVersion(QStringLiteral("1..2"), v));
    // Each part must fit into 32 bits, whose largest value is 4294967295.
    EXPECT_FALSE(ParseVersion(QStringLiteral("99999999999"), v));
}
