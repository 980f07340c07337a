/*
 * Checks two small widgets: a label that opens an address and a box that pairs three radio buttons
 * with a date picker. The label tests run in a fixture that swaps the launcher of the UrlOpener
 * singleton for a recorder, so a click ends in a string list instead of on the desktop. The date
 * box tests need no fixture: they drive the box first through its setters and then through its
 * buttons, and check that index, buttons and picker agree after either.
 */
#include "common/urlopener.h"
#include "support/screenshot.h"
#include "ui/datebox.h"
#include "ui/vturl.h"

#include <QDateEdit>
#include <QEnterEvent>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vt;

namespace {

// Records what would have been handed to the desktop.
class OpenedUrls : public ::testing::Test
{
protected:
    OpenedUrls()
    {
        // The opener is a singleton, so each test's constructor replaces the launcher of the test
        // before it. Returning true reports the address as opened.
        UrlOpener::instance().setLauncher([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
    }
    QStringList opened;
};

// Sends the event straight to the widget, without moving a pointer. sendEvent() returns after
// delivery, so the colour can be checked on the next line.
void hover(QWidget *w, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(w, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w, &leave);
    }
}

} // namespace

using VTURL = OpenedUrls;

TEST_F(VTURL, ShowsCaptionOrAddress)
{
    TVTURL label;
    label.SetURL(QStringLiteral("https://www.example.com/"));
    EXPECT_EQ(label.text(), QStringLiteral("https://www.example.com/"));
    label.SetCaption(QStringLiteral("Our website"));
    EXPECT_EQ(label.text(), QStringLiteral("Our website"));
    // A null caption takes the caption away again, and the address comes back.
    label.SetCaption(QString());
    EXPECT_EQ(label.text(), QStringLiteral("https://www.example.com/"));
    EXPECT_TRUE(label.font().underline());

    // Too narrow for its address, it may be laid out smaller and shows the
    // whole address as its tool tip; its text stays whole.
    const QString longUrl = QStringLiteral("https://translation.example.org/veltrane/contributors/index.html");
    label.SetURL(longUrl);
    label.show();
    EXPECT_LT(label.minimumSizeHint().width(), label.fontMetrics().horizontalAdvance(longUrl));
    // Half the width of the text cannot hold it, which brings the tool tip; the 10 spare pixels
    // further down take it away.
    label.resize(label.fontMetrics().horizontalAdvance(longUrl) / 2, 20);
    EXPECT_EQ(label.text(), longUrl);
    EXPECT_EQ(label.toolTip(), longUrl);
    label.resize(label.fontMetrics().horizontalAdvance(longUrl) + 10, 20);
    EXPECT_TRUE(label.toolTip().isEmpty());
}

TEST_F(VTURL, ClickOpensOnlyWebAndMailAddresses)
{
    TVTURL label;
    label.resize(100, 20);
    QSignalSpy clicked(&label, &TVTURL::clicked);
    const struct {
        const char *url;
        bool opens;
    } cases[] = {
        {"https://www.example.com/a", true}, {"mailto:info@example.com", true}, {"   ", false},
        {"file:///etc/passwd", false},        {"javascript:alert(1)", false},    {"ftp://example.com/", false},
    };
    // One label serves all rows, so the list is emptied before each click and holds only what that
    // row opened.
    for (const auto &c : cases) {
        opened.clear();
        label.SetURL(QLatin1String(c.url));
        QTest::mouseClick(&label, Qt::LeftButton);
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.url;
    }
    // The signal comes for refused addresses too: six rows give six signals, though only two of
    // them open anything.
    EXPECT_EQ(clicked.count(), int(std::size(cases)));
    // Every click opens the address again.
    opened.clear();
    label.SetURL(QStringLiteral("http://example.com/"));
    QTest::mouseClick(&label, Qt::LeftButton);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(VTURL, HoverAndVisitedColours)
{
    TVTURL label;
    label.resize(100, 20);
    label.SetURL(QStringLiteral("http://example.com/"));
    // Read before any event, so the test does not depend on the colours of the platform.
    const QColor normal = label.TextColor();
    hover(&label, true);
    EXPECT_EQ(label.TextColor(), QColor(Qt::red));
    hover(&label, false);
    EXPECT_EQ(label.TextColor(), normal);

    label.SetUseVisitedColor(true);
    label.SetVisitedColor(QColor(Qt::darkMagenta));
    hover(&label, true);
    // The click comes while the pointer is inside: the address now counts as visited, but the
    // highlight colour wins until the pointer leaves.
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(label.TextColor(), QColor(Qt::red));
    hover(&label, false);
    EXPECT_EQ(label.TextColor(), QColor(Qt::darkMagenta));

    // No colour given: the current text colour.
    label.SetHighlightColor(QColor());
    // The current colour here is the one for visited addresses, so hovering makes no visible
    // difference.
    hover(&label, true);
    EXPECT_EQ(label.TextColor(), QColor(Qt::darkMagenta));
}

TEST(DateBox, ChoicesAndPicker)
{
    TDateBox box;
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.Button(0)->text(), QStringLiteral("Nie"));
    EXPECT_FALSE(box.DatePicker()->isEnabled());

    // Index 5 has no button, yet it is kept as given and checks none, just like -1. Row 1 follows
    // row 2, so the picker must also be switched off again.
    const struct {
        int index;
        bool checked[3];
        bool picker;
    } cases[] = {
        {0, {true, false, false}, false}, {2, {false, false, true}, true}, {1, {false, true, false}, false},
        {5, {false, false, false}, false}, {-1, {false, false, false}, false},
    };
    for (const auto &c : cases) {
        box.SetItemIndex(c.index);
        EXPECT_EQ(box.ItemIndex(), c.index);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(box.Button(i)->isChecked(), c.checked[i]) << c.index << " " << i;
        EXPECT_EQ(box.DatePicker()->isEnabled(), c.picker) << c.index;
    }

    // Created after the table, so that it counts the clicks below and not the calls of
    // SetItemIndex().
    QSignalSpy selected(&box, &TDateBox::selected);
    box.Button(2)->click();
    EXPECT_EQ(box.ItemIndex(), 2);
    EXPECT_TRUE(box.DatePicker()->isEnabled());
    box.Button(2)->click(); // a second click keeps the choice
    EXPECT_TRUE(box.Button(2)->isChecked());
    box.Button(0)->click();
    EXPECT_EQ(box.ItemIndex(), 0);
    EXPECT_FALSE(box.DatePicker()->isEnabled());
    EXPECT_FALSE(box.Button(2)->isChecked());
    // Three clicks give three signals, the repeated one on button 2 included. The count is
    // asserted first because last() needs a list that is not empty.
    ASSERT_EQ(selected.count(), 3);
    EXPECT_EQ(qvariant_cast<QObject *>(selected.last().at(0)), box.Button(0));

    QSignalSpy dateChanged(&box, &TDateBox::dateChanged);
    box.SetDate(QDate(2031, 5, 17));
    EXPECT_EQ(box.Date(), QDate(2031, 5, 17));
    EXPECT_EQ(dateChanged.count(), 1);
}

TEST(DateBox, CaptionsAndWidths)
{
    TDateBox box;
    // Two captions for three buttons: the third keeps its own.
    box.SetItems({QStringLiteral("Never"), QStringLiteral("Immediately")});
    EXPECT_EQ(box.Button(1)->text(), QStringLiteral("Immediately"));
    EXPECT_EQ(box.Button(2)->text(), QStringLiteral("Datum"));
    EXPECT_EQ(box.Button(0)->geometry().topLeft(), QPoint(8, 16));
    // Each button starts 2 pixels after the end of the one before: 8 + 70 + 2 = 80, then 80 + 95 +
    // 2 = 177.
    box.SetButton1Width(70);
    box.SetButton2Width(95);
    EXPECT_EQ(box.Button(1)->x(), 80);
    EXPECT_EQ(box.Button(2)->x(), 177);
    EXPECT_EQ(box.DatePicker()->geometry().topLeft(), QPoint(229, 13));
    box.SetDatePickerWidth(110);
    EXPECT_EQ(box.DatePickerWidth(), 110);

    box.SetItems({QStringLiteral("Never"), QStringLiteral("Immediately"), QStringLiteral("Date")});
    box.setTitle(QStringLiteral("Expires"));
    box.SetItemIndex(2);
    box.resize(350, 50);
    box.show();
    test::saveScreenshot(&box, QStringLiteral("datebox"));
}
