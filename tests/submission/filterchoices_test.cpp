// The filter dialog's choices as the user filter, against the fixture database.
#include "submission/engine/filterchoices.h"

#include "servicepagefixture.h"

using namespace vt;

namespace {

// The module under test and listed(), which gives the rows now shown, come from the base class;
// deriving gives these tests a suite name of their own.
class FilterChoicesTest : public test::ServicesTest
{
};

// Countries are given as rows counted from 1 and stored from index 0, so 16 sets countries[15]; a
// row of 0 would index outside the array. Without a date the field stays invalid.
FilterChoices choose(quint8 criteria, QList<int> countries = {}, QDate date = {})
{
    FilterChoices c;
    c.criteria = criteria;
    c.date = date;
    for (int row : countries)
        c.countries[size_t(row - 1)] = true;
    return c;
}

} // namespace

TEST_F(FilterChoicesTest, PreviewListsAndCountsWhatTheBoxesSay)
{
    using F = ServiceFilter;
    const QDate jan15(2003, 1, 15);
    // manual is the expected number of listed services to be submitted by hand, and the rest count
    // as automatic: with nothing chosen, 7 listed and 2 manual leave 5.
    const struct {
        const char *what;
        FilterChoices choices;
        QList<int> listed;
        int manual;
    } cases[] = {
        {"nothing chosen", choose(0), {1, 2, 3, 4, 5, 6, 7}, 2},
        {"directories, search engines, never submitted",
         choose(F::Directories | F::SearchEngines | F::NeverSubmitted), {1, 4, 7}, 1},
        {"only the top services", choose(F::RatedAboveOne), {1, 2, 4, 7}, 2},
        {"Germany and Austria", choose(F::Countries, {16, 5}), {2, 3, 4}, 2},
        {"country box without a country", choose(F::Countries), {1, 2, 3, 4, 5, 6, 7}, 2},
        {"ticked countries without the box", choose(0, {16}), {1, 2, 3, 4, 5, 6, 7}, 2},
        {"submitted on or before 15 January", choose(F::SubmittedOnOrBefore, {}, jan15), {2, 3, 5}, 1},
        {"kinds and countries together", choose(F::Others | F::Countries, {48}), {5}, 0},
        {"every criterion but the date", choose(F::SearchEngines | F::NeverSubmitted | F::RatedAboveOne | F::Countries, {49}),
         {1, 7}, 0},
        {"every criterion: never and on a date exclude each other",
         choose(F::kKinds | F::NeverSubmitted | F::RatedAboveOne | F::SubmittedOnOrBefore | F::Countries, {49}, jan15),
         {}, 0},
    };
    for (const auto &c : cases) {
        // The module is shared by the loop, so each preview must also replace the filter of the
        // case before.
        const FilterPreview preview = PreviewFilter(module, ToServiceFilter(c.choices));
        EXPECT_TRUE(preview.applied) << c.what;
        EXPECT_EQ(listed(), c.listed) << c.what;
        EXPECT_EQ(preview.listed, c.listed.size()) << c.what;
        EXPECT_EQ(preview.manual, c.manual) << c.what;
        EXPECT_EQ(preview.automatic, c.listed.size() - c.manual) << c.what;
        EXPECT_EQ(module.ModeFilter(), tdatenmodul::ModeAll) << c.what;
        EXPECT_EQ(module.FilterFlags(), tdatenmodul::FlagUserFilter) << c.what;
    }
}

TEST_F(FilterChoicesTest, TheFilterHoldsOnlyWhatItsCriteriaUse)
{
    FilterChoices c = choose(ServiceFilter::Countries, {5, 16});
    // The date is set while its criterion is not, so ToServiceFilter has to leave it out; the last
    // check does the same for a country without its box.
    c.date = QDate(2003, 1, 15);
    const ServiceFilter filter = ToServiceFilter(c);
    EXPECT_EQ(filter.countries, QList<int>({5, 16}));
    EXPECT_FALSE(filter.submittedOnOrBefore.isValid());
    EXPECT_TRUE(ToServiceFilter(choose(0, {5})).countries.isEmpty());
}

TEST_F(FilterChoicesTest, AClosedDatabaseIsNoFilter)
{
    module.CloseDatabase();
    const FilterPreview preview = PreviewFilter(module, ToServiceFilter(choose(ServiceFilter::RatedAboveOne)));
    EXPECT_FALSE(preview.applied);
    EXPECT_EQ(module.ModeFilter(), tdatenmodul::ModeAll);
    // The user filter flag must stay clear when nothing was applied.
    EXPECT_EQ(module.FilterFlags(), 0);
}
