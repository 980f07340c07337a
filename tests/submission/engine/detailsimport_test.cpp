/*
 * Checks the import of site details from a text file in which the position of a line, not its
 * content, decides which field it fills. Single lines are tested first with ReadImportValue; then
 * whole files made from the fixture lines go through ParseDetailsImport, and ApplyTo carries the
 * result into a TProjektDetails. The fixture has one line for each entry of ImportFields in the
 * same order, so changing one line disturbs exactly one field.
 */
#include "submission/engine/detailsimport.h"

#include "data/projektdetails.h"
#include "submission/detailsfixtures.h"

#include <gtest/gtest.h>

using namespace vt;
using vt::test::ImportFixtureLines;

namespace {

// Gives the index of a field by its name. The same index serves for the fixture lines and for
// Texts and Numbers in the result. An unknown name is reported as a failure and 0 is returned, so
// the caller still has a valid index.
int field(const char *name)
{
    const auto &fields = ImportFields();
    for (int i = 0; i < kImportFieldCount; ++i)
        if (qstrcmp(fields[i].Name, name) == 0)
            return i;
    ADD_FAILURE() << name;
    return 0;
}

} // namespace

TEST(DetailsImport, LineValues)
{
    // A completely empty line is a value, the empty text. nullopt means that the line held
    // something but nothing was left of it, as with "7=" or blanks alone. Only the first "=" ends
    // the prefix, so "3 = 1 = 2" gives "1 = 2", and blanks at the end are kept.
    const struct {
        const char *line;
        std::optional<QString> value;
    } cases[] = {
        {"", QString()},
        {"Plain title", QString("Plain title")},
        {"  Indented  ", QString("Indented  ")},
        {"12 = value", QString("value")},
        {"7=", std::nullopt},
        {"=== x", QString("x")},
        {"2002 Olympics", QString("2002 Olympics")}, // digits stay unless "=" follows
        {"80331", QString("80331")},
        {"3 = 80331", QString("80331")},
        {"3 = 1 = 2", QString("1 = 2")},
        {"   ", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadImportValue(c.line), c.value) << c.line;
}

TEST(DetailsImport, FullFileFromLineOneAndTwo)
{
    const QStringList lines = ImportFixtureLines();
    // The checks below take a field's index as its line, so a fixture of another length has to
    // stop the test here.
    ASSERT_EQ(lines.size(), kImportFieldCount);

    const TImportResult r = ParseDetailsImport(lines, 1, ImportErrorPolicy::Abort);
    EXPECT_FALSE(r.Aborted());
    EXPECT_TRUE(r.MissingLines.isEmpty());
    EXPECT_EQ(r.Texts[field("Title")], "Fresh Vegetables");
    EXPECT_EQ(r.Texts[field("DescriptionLong")], "1999 was our first year");
    EXPECT_EQ(r.Texts[field("Key15")], "Key15");
    EXPECT_EQ(r.Numbers[field("Language")], 38);
    EXPECT_EQ(r.Numbers[field("webtype")], 1);
    EXPECT_EQ(r.Numbers[field("Category")], 11);
    EXPECT_EQ(r.Numbers[field("Greeting")], 1);
    EXPECT_EQ(r.Numbers[field("Age")], 42);
    EXPECT_EQ(r.Numbers[field("country")], 238);
    EXPECT_EQ(r.Texts[field("Postcode")], "80331");
    EXPECT_EQ(r.Texts[field("City")], QString::fromUtf8("München"));
    EXPECT_EQ(r.Texts[field("products")], "Vegetables  ");

    TProjektDetails details;
    r.ApplyTo(details);
    EXPECT_EQ(details.Title(), "Fresh Vegetables");
    // Keys are counted from 1. The 15 of them joined with ", " give the 14 separators counted on
    // the next line.
    EXPECT_EQ(details.Key(15), "Key15");
    EXPECT_EQ(details.AKeywords().count(", "), 14);
    EXPECT_EQ(details.Category(), 11);
    EXPECT_EQ(details.NameVorname(), "Anna Muster");
    EXPECT_EQ(details.country(), 238);
    EXPECT_EQ(details.products(), "Vegetables  ");

    // One line further on, the last field has no line: an empty text, named once (the
    // numbers are read from the wrong lines now and are left empty).
    QStringList shifted = lines;
    shifted.prepend("# website 2");
    const TImportResult later = ParseDetailsImport(shifted, 2, ImportErrorPolicy::Abort);
    EXPECT_FALSE(later.Aborted());
    EXPECT_EQ(later.Texts[field("Title")], "Fresh Vegetables");
    const TImportResult cut = ParseDetailsImport(lines, 2, ImportErrorPolicy::LeaveEmpty);
    EXPECT_FALSE(cut.Aborted());
    EXPECT_EQ(cut.MissingLines, QList<int>{43});
    EXPECT_EQ(cut.Texts[field("products")], "");
}

TEST(DetailsImport, BadNumbersFollowThePolicy)
{
    // Each row spoils one field: a number with text behind it, a number outside its range or in a
    // gap (category 19), an empty line for a number, or a text line with nothing left after its
    // prefix.
    const struct {
        const char *name;
        const char *line;
    } bad[] = {
        {"Language", "20=German"}, {"Language", "20=40"},   {"webtype", "21=0"},  {"Category", "22=19"},
        {"Category", "22=147"},    {"Greeting", "25=3"},    {"Age", "27=100"},     {"country", "32=0"},
        {"country", ""},           {"Title", "   "},        {"Postcode", "35 ="},
    };
    for (const auto &c : bad) {
        QStringList lines = ImportFixtureLines();
        const int f = field(c.name);
        lines[f] = c.line;

        const TImportResult abort = ParseDetailsImport(lines, 1, ImportErrorPolicy::Abort);
        EXPECT_EQ(abort.FailedField, f) << c.name << " " << c.line;
        EXPECT_EQ(abort.FailedLine, f + 1) << c.name;

        const TImportResult leave = ParseDetailsImport(lines, 1, ImportErrorPolicy::LeaveEmpty);
        EXPECT_FALSE(leave.Aborted()) << c.name;
        if (ImportFields()[f].Kind == ImportFieldKind::Number) {
            // -1 stands for "no number". A bad text field becomes an empty text instead.
            EXPECT_EQ(leave.Numbers[f], -1) << c.name;
        } else {
            EXPECT_EQ(leave.Texts[f], "") << c.name;
        }
        // The last field is still filled, which shows that LeaveEmpty reads on past the bad line.
        EXPECT_EQ(leave.Texts[field("products")], "Vegetables  ") << c.name;
    }

    // A short file: every missing line is listed; a missing number line is an error.
    const QStringList shortFile = ImportFixtureLines().mid(0, 30);
    const TImportResult leave = ParseDetailsImport(shortFile, 1, ImportErrorPolicy::LeaveEmpty);
    EXPECT_EQ(leave.MissingLines.size(), 12);
    EXPECT_EQ(leave.MissingLines.first(), 31);
    EXPECT_EQ(leave.Numbers[field("country")], -1);
    const TImportResult abort = ParseDetailsImport(shortFile, 1, ImportErrorPolicy::Abort);
    EXPECT_EQ(abort.FailedField, field("country"));
    EXPECT_EQ(abort.MissingLines, (QList<int>{31, 32}));
}
