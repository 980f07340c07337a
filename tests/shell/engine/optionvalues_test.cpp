#include "shell/engine/optionvalues.h"

#include <gtest/gtest.h>

using namespace vt;

TEST(OptionValues, OrderPairNeverStoresMinusOne)
{
    struct Case {
        int first, second, current, expected;
    };
    const Case cases[] = {
        {0, 1, 1, 0}, {1, 0, 0, 1},   // the first list decides
        {-1, 0, 0, 1}, {-1, 1, 1, 0}, // the second list stands in
        {-1, -1, 1, 1}, {-1, -1, 0, 0}, {-1, -1, -1, 0}, // the setting stays (and becomes 0 or 1)
    };
    for (const Case &c : cases)
        EXPECT_EQ(OrderPairSetting(c.first, c.second, c.current), c.expected)
            << c.first << " " << c.second << " " << c.current;
    EXPECT_EQ(OrderPartnerIndex(0), 1);
    EXPECT_EQ(OrderPartnerIndex(1), 0);
    EXPECT_EQ(OrderPartnerIndex(-1), -1);
}

TEST(OptionValues, ProxyPortIsEmptyOrInRange)
{
    for (const char *good : {"", "  ", "1", "80", " 8080 ", "65535"})
        EXPECT_TRUE(IsValidProxyPort(QString::fromLatin1(good))) << good;
    for (const char *bad : {"0", "65536", "-1", "80a", "+80", "8 0", "99999999999"})
        EXPECT_FALSE(IsValidProxyPort(QString::fromLatin1(bad))) << bad;
}

TEST(OptionValues, RoundTripAndClamping)
{
    TRegistryEintraege settings;
    settings.IDHTMLDirTyp = 1;
    settings.IDRTFDirTyp = 7; // out of range: shown as date first
    settings.IDGlobProxyKennwort = QStringLiteral("secret");
    TOptionValues v = OptionValuesFromSettings(settings);
    EXPECT_EQ(v.htmlFirstOrder, 1);
    EXPECT_EQ(v.htmlSecondOrder, 0);
    EXPECT_EQ(v.rtfFirstOrder, 0);
    EXPECT_EQ(v.proxyPassword, QStringLiteral("secret"));

    v.threads = 99;
    v.timeOut = 5;
    v.proxyPort = QStringLiteral(" 3128 ");
    v.infoWindowPos = 9; // not a button's tag: the position stays
    v.useProxy = true;
    ApplyOptionValues(v, settings);
    EXPECT_EQ(settings.IDGlobAnzThreads, 24);
    EXPECT_EQ(settings.IDTimeOut, 30);
    EXPECT_EQ(settings.IDGlobProxyPort, QStringLiteral("3128"));
    EXPECT_EQ(settings.IDInfoFensterPos, 1);
    EXPECT_EQ(settings.IDProxyVorauswahl, 1);
    EXPECT_EQ(settings.IDRTFDirTyp, 0);
}

TEST(OptionValues, ChosenFoldersEndWithASlash)
{
    EXPECT_EQ(WithTrailingSlash(QStringLiteral("/home/a/Reports")), QStringLiteral("/home/a/Reports/"));
    EXPECT_EQ(WithTrailingSlash(QStringLiteral("/home/a/Reports/")), QStringLiteral("/home/a/Reports/"));
}
