#include "common/versions.h"

#include <gtest/gtest.h>

TEST(VersionToNumber, Table)
{
    const struct {
        const char *text;
        int number;
    } cases[] = {
        {"3.1.0.4", 421500}, {"3.1.0.1", 421200}, {"3.1.0.0", 421100}, {"3.1", 421100},
        {"3.0.0.0", 411100}, {"4.0.0.0", 511100}, {"3", 411100},       {"3.12.0.0", 421100},
        {"", 0},             {"3..1", 0},         {"a.1", 0},          {"abc", 0},
        {" 3.1.0.4 ", 421500}, {".3", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vt::VersionToNumber(QString::fromLatin1(c.text)), c.number) << c.text;
}
