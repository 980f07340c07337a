// Layout rules of the skinned widgets and base windows, as tables.
#include "ui/grafikbutton.h"
#include "ui/grafikpanel.h"
#include "ui/infofensterunit.h"
#include "ui/stddialogfeldunit.h"

#include <gtest/gtest.h>

using namespace vt;

// With an odd count the middle button is centred, with an even count the middle gap; the rest
// follow outwards, 10 apart. For five of mixed width the 70 wide one sits at (500 - 70) / 2 = 215,
// its neighbours at 215 - 10 - 60 = 145 and 215 + 70 + 10 = 295. The row as a whole, 85 to 475, is
// not centred.
TEST(ArrangeButtons, Table)
{
    // Each button is a width and a tag. The lefts come back in the order the buttons were given,
    // not in the order they stand: the third one, with tag 5, gets 105.
    const struct {
        const char *what;
        std::vector<ArrangedButton> buttons;
        int width;
        std::vector<int> lefts;
    } cases[] = {
        {"none", {}, 455, {}},
        {"one", {{75, 0}}, 455, {190}},
        {"OK, Cancel, Help", {{75, 0}, {75, 0}, {75, 0}}, 455, {105, 190, 275}},
        {"two", {{75, 0}, {75, 0}}, 455, {147, 232}},
        {"four", {{75, 0}, {75, 0}, {75, 0}, {75, 0}}, 400, {35, 120, 205, 290}},
        {"five of mixed width", {{50, 0}, {60, 0}, {70, 0}, {80, 0}, {90, 0}}, 500, {85, 145, 215, 295, 385}},
        {"a greater tag moves to the front", {{75, 0}, {75, 0}, {75, 5}}, 455, {190, 275, 105}},
        {"a smaller tag stays", {{75, 3}, {75, 1}}, 455, {147, 232}},
        {"odd width rounds toward zero", {{75, 0}}, 60, {-7}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ArrangeButtonLefts(c.buttons, c.width), c.lefts) << c.what;
}

TEST(GrafikPanelLayout, Table)
{
    using P = TGrafikPanel;
    const QRect client(0, 0, 100, 80);
    std::array<QSize, P::PictureCount> none{};
    // Nothing set: the body is the whole client area.
    auto r = GrafikPanelLayout(client, none);
    EXPECT_EQ(r[P::PicBody], client);
    for (int i = 0; i < P::PicBody; ++i)
        EXPECT_TRUE(r[i].isNull()) << i;

    // Edges beside empty corners reach the panel's corners.
    auto edges = none;
    // Only an edge's thickness counts; its length is stretched. The body keeps 100 - 4 - 6 = 90 by
    // 80 - 20 - 5 = 55.
    edges[P::PicLeft] = QSize(4, 10);
    edges[P::PicRight] = QSize(6, 10);
    edges[P::PicTop] = QSize(10, 20);
    edges[P::PicBottom] = QSize(10, 5);
    r = GrafikPanelLayout(client, edges);
    EXPECT_EQ(r[P::PicBody], QRect(4, 20, 90, 55));
    EXPECT_EQ(r[P::PicLeft], QRect(0, 0, 4, 80));
    EXPECT_EQ(r[P::PicRight], QRect(94, 0, 6, 80));
    EXPECT_EQ(r[P::PicTop], QRect(0, 0, 100, 20));
    EXPECT_EQ(r[P::PicBottom], QRect(0, 75, 100, 5));

    // Beside set corners they stop at the corners' sizes.
    auto all = edges;
    // The left edge now runs from 22 for 80 - 22 - 9 = 49. Corners do not push the body in: it
    // still starts at (4, 20), under the 12 by 22 corner.
    all[P::PicTopLeft] = QSize(12, 22);
    all[P::PicTopRight] = QSize(14, 24);
    all[P::PicBottomLeft] = QSize(8, 9);
    all[P::PicBottomRight] = QSize(7, 11);
    // The body picture's own size has no effect on its rectangle.
    all[P::PicBody] = QSize(1, 1);
    r = GrafikPanelLayout(client, all);
    EXPECT_EQ(r[P::PicBody], QRect(4, 20, 90, 55));
    EXPECT_EQ(r[P::PicLeft], QRect(0, 22, 4, 49));
    EXPECT_EQ(r[P::PicRight], QRect(94, 24, 6, 45));
    EXPECT_EQ(r[P::PicTop], QRect(12, 0, 74, 20));
    EXPECT_EQ(r[P::PicBottom], QRect(8, 75, 85, 5));
    EXPECT_EQ(r[P::PicTopLeft], QRect(0, 0, 12, 22));
    EXPECT_EQ(r[P::PicTopRight], QRect(86, 0, 14, 24));
    EXPECT_EQ(r[P::PicBottomLeft], QRect(0, 71, 8, 9));
    EXPECT_EQ(r[P::PicBottomRight], QRect(93, 69, 7, 11));

    // A client rectangle that does not start at 0.
    r = GrafikPanelLayout(QRect(10, 5, 50, 40), edges);
    // The offset is added once: 10 + 50 - 6 = 54 across, and 5 + 40 - 5 = 40 down for the bottom
    // edge.
    EXPECT_EQ(r[P::PicRight], QRect(54, 5, 6, 40));
    EXPECT_EQ(r[P::PicBottom], QRect(10, 40, 50, 5));
}

// Selected is decided first, then disabled, then the pointer. A selected button shows the pressed
// picture, or the mouse-over one when pressedEmpty is set. Being down counts only while the
// pointer is inside.
TEST(GrafikButtonPicture, Table)
{
    using B = TGrafikButton;
    const struct {
        bool selected, enabled, inside, down, pressedEmpty;
        int picture;
    } cases[] = {
        {false, true, false, false, false, B::PicNormal},
        {false, true, true, false, false, B::PicMouseOver},
        {false, true, true, true, false, B::PicPressed},
        {false, true, false, true, false, B::PicNormal}, // pressed, pointer dragged off
        {false, false, true, false, false, B::PicDisable},
        {false, false, true, true, false, B::PicDisable},
        {true, true, false, false, false, B::PicPressed},
        {true, true, false, false, true, B::PicMouseOver},
        {true, false, false, false, false, B::PicPressed}, // selected wins over disabled
        {true, false, true, true, true, B::PicMouseOver},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChooseGrafikButtonPicture(c.selected, c.enabled, c.inside, c.down, c.pressedEmpty), c.picture)
            << c.selected << c.enabled << c.inside << c.down << c.pressedEmpty;
}

// Positions 0 and 1 put the info window left and right of the window with tops level, 2 and 3 do
// so with bottoms level; other values leave it where it is. Left is 300 - 193 = 107, right 300 +
// 400 = 700, and the lower top 200 + 250 - 223 = 227.
TEST(DockInfoPosition, Table)
{
    const QRect window(300, 200, 400, 250);
    const QSize info(193, 223);
    const QPoint current(5, 6);
    const struct {
        int position;
        QPoint expected;
    } cases[] = {
        {0, {107, 200}}, {1, {700, 200}}, {2, {107, 227}}, {3, {700, 227}}, {4, current}, {-1, current},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DockInfoPosition(c.position, window, info, current), c.expected) << c.position;
    // An info window higher than the window rises above the window's top.
    EXPECT_EQ(DockInfoPosition(2, QRect(300, 200, 400, 100), info, current), QPoint(107, 77));
}
