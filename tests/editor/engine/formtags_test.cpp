// Where the tags of a page end, worked out in one pass, against reading each
// tag on its own.
#include "editor/engine/formtags.h"

#include <gtest/gtest.h>

#include <random>

using namespace vt::editor;

TEST(FormTags, EndsAreThoseOfReadingEachTagAlone)
{
    // Short texts over the characters that steer the reading of a tag.
    const QString alphabet = QStringLiteral("<<>/=\"' \nab\u00e9\u00a0");
    std::mt19937 random(40);
    for (int round = 0; round < 50000; ++round) {
        QString t;
        const int length = int(random() % 32);
        for (int i = 0; i < length; ++i)
            t += alphabet.at(int(random() % alphabet.size()));
        const TagEnds ends(t);
        for (int lt = 0; lt < t.size(); ++lt) {
            FormTag tag;
            const int expected = t.at(lt) == u'<' && ReadTag(t, lt, tag) ? tag.end : -1;
            ASSERT_EQ(ends.End(lt), expected) << qPrintable(t) << " at " << lt;
        }
    }
}

TEST(FormTags, RepeatedAttributesKeepTheFirst)
{
    QString t = QStringLiteral("<input name=first");
    for (int i = 0; i < 50000; ++i)
        t += QStringLiteral(" a%1 name=again").arg(i);
    FormTag tag;
    ASSERT_TRUE(ReadTag(t + u'>', 0, tag));
    EXPECT_EQ(tag.attribute(QStringLiteral("name")), QStringLiteral("first"));
    EXPECT_EQ(tag.attributes.size(), 50001);
}
