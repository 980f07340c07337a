// What the details dialog says of a service, addresses and pictures.
#include "submission/engine/servicedetails.h"
#include "submission/engine/detailfield.h"
#include "submission/servicepictures.h"

#include "common/globvars.h"
#include "common/stringtable.h"

#include <gtest/gtest.h>

using namespace vt;

// Fills service records by hand and checks the finished sentences DescribeService makes of them,
// then the helpers beside it: which addresses may be opened, which codes have a picture, and which
// form field a detail number leads to. No database or window is needed. The expected sentences are
// English and no test here sets a language, so English must be active when they start. Table rows
// print their input on failure, because the loops would otherwise hide which row broke.
TEST(DescribeService, Texts)
{
    ServiceRecord s;
    s.Name = QStringLiteral("Other One");
    s.Kategorie = QStringLiteral("A");
    s.Land = QStringLiteral("de");
    s.AufnahmeMax = 30;
    s.Bewertung = 3;
    s.KostetGeld = true;
    s.NurManuell = true;
    s.BemerkungEN = QStringLiteral("English remark");
    s.URL = QStringLiteral("https://one.example.com/");
    ServiceDetailTexts t = DescribeService(s);
    EXPECT_EQ(t.category, QStringLiteral("Other"));
    EXPECT_EQ(t.country, QStringLiteral("Germany (DE)"));
    EXPECT_EQ(t.delay, QStringLiteral("Up to 4 weeks"));
    EXPECT_EQ(t.ranking, QStringLiteral("Highly important search service"));
    EXPECT_EQ(t.fee, QStringLiteral("Yes, this search service charges a fee"));
    EXPECT_EQ(t.automatic, QStringLiteral("Only manual submission"));
    EXPECT_EQ(t.comment, QStringLiteral("English remark"));
    EXPECT_EQ(t.startCaption, QStringLiteral("Go to start page of Other One"));
    EXPECT_EQ(t.startAddress, s.URL);
    // No address for submission was set on the record, so the text falls back to the demo page,
    // while the start address above is the record's own.
    EXPECT_EQ(t.submitAddress, InstallationSettings.DemoHtml);

    // Three days are still counted in days, but four already become weeks and are shown as 1, just
    // as 30 above gives 4. A maximum of 0 or none gives no number; the wording then depends on
    // Kategorie, and with an empty one it is "Unknown".
    const struct {
        std::optional<int> max;
        const char *kind;
        const char *delay;
    } delays[] = {
        {3, "S", "3 days"},      {4, "S", "Up to 1 weeks"}, {0, "S", "Varies (generally several days)"},
        {{}, "V", "Varies (generally several weeks)"},      {{}, "", "Unknown"},
    };
    for (const auto &d : delays) {
        s.AufnahmeMax = d.max;
        s.Kategorie = QLatin1String(d.kind);
        EXPECT_EQ(DescribeService(s).delay, QLatin1String(d.delay)) << d.delay;
    }
}

TEST(DescribeService, EmptyAndOddValuesAreShown)
{
    ServiceRecord s;
    s.Kategorie = QStringLiteral("?");
    // A rating outside the known range reads like a missing one instead of failing.
    s.Bewertung = 9;
    // Blanks alone count as no remark, which is shown as "/".
    s.Bemerkung = QStringLiteral("  ");
    const ServiceDetailTexts t = DescribeService(s);
    EXPECT_EQ(t.country, QStringLiteral("<Information not available>"));
    EXPECT_EQ(t.category, QStringLiteral("Unknown"));
    EXPECT_EQ(t.ranking, QStringLiteral("Search service not yet rated"));
    EXPECT_EQ(t.comment, QStringLiteral("/"));
    EXPECT_EQ(t.lastSubmission, QStringLiteral("You have not yet submitted your current website to this search service"));
    EXPECT_TRUE(FlagPicture(t.flagCode).isNull());
}

TEST(OpenableServiceAddress, OnlyWebAddresses)
{
    // Surrounding blanks and an upper-case scheme are accepted. A web scheme without a host is
    // refused, and so is a host without a scheme.
    const struct {
        const char *address;
        bool openable;
    } cases[] = {
        {"https://a.example.com/add?x=1", true}, {"http://a.example.com", true},   {" HTTP://a.example.com/ ", true},
        {"javascript:alert(1)", false},          {"file:///etc/passwd", false},    {"ftp://a.example.com/", false},
        {"mailto:x@example.com", false},         {"www.example.com", false},       {"", false},
        {"http://", false},
    };
    // A refused address comes back as an empty string, so non-empty means openable.
    for (const auto &c : cases)
        EXPECT_EQ(!OpenableServiceAddress(QLatin1String(c.address)).isEmpty(), c.openable) << c.address;
}

TEST(FlagPicture, OnlyLettersAndDigitsNameAPicture)
{
    for (const char *code : {"DE", "uk", "X9", "ZZ"})
        EXPECT_FALSE(FlagPicture(QLatin1String(code)).isNull()) << code;
    // Path parts, blanks and markup must not reach a picture's name. The fourth code is D and an
    // accented e in UTF-8, which shows that letters outside ASCII are refused too.
    for (const char *code : {"", "../F", "D E", "D\xc3\xa9", "<b>"})
        EXPECT_TRUE(FlagPicture(QString::fromUtf8(code)).isNull()) << code;
    // Zero is a rating with a picture of its own, unlike no rating at all.
    EXPECT_FALSE(RatingPicture(0).isNull());
    EXPECT_TRUE(RatingPicture(std::nullopt).isNull());
    EXPECT_TRUE(RatingPicture(5).isNull());
}

TEST(DetailFieldOf, Table)
{
    const struct {
        int code;
        int group;
        const char *control;
    } cases[] = {
        {0, 2, "FirstNameEdit"}, {3, 1, "URLEdit"},        {6, 3, "NameVornameWebMasterEdit"},
        {13, 2, "title_personEdit"}, {20, 3, "passwordedit"}, {25, 1, "KategorienCombo"},
        {26, 4, "countryCombo"}, {27, 2, "GreetingCombo"},
    };
    for (const auto &c : cases) {
        const auto target = DetailFieldOf(c.code);
        // An unknown code gives an empty optional, so this must stop the test before target is
        // dereferenced.
        ASSERT_TRUE(target) << c.code;
        EXPECT_EQ(target->group, c.group) << c.code;
        EXPECT_STREQ(target->control, c.control) << c.code;
    }
    // The codes run from 0 to 27, and these two lie just outside.
    EXPECT_FALSE(DetailFieldOf(-1));
    EXPECT_FALSE(DetailFieldOf(28));
}
