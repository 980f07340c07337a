/*
 * Takes the progress box through `Begin`, `Step`, a click on Cancel and `End`, checking that the
 * window behind it is disabled for that time and usable again afterwards.
 */
#include "submission/postitprogress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vt;

TEST(PostItProgress, CountsDisablesTheActiveWindowAndCancels)
{
    QWidget owner;
    owner.show();
    // `Begin` disables whichever window is active, so the owner has to be activated first.
    QApplication::setActiveWindow(&owner);
    TfrmPostItProgress box;
    box.Begin(3, true);
    EXPECT_TRUE(box.isVisible());
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_EQ(box.ProgressBar->text(), QStringLiteral("0 of 3"));
    box.Step(2, 3, QStringLiteral("Gamma"));
    EXPECT_EQ(box.lblLastName->text(), QStringLiteral("Gamma"));
    EXPECT_EQ(box.ProgressBar->text(), QStringLiteral("2 of 3"));
    EXPECT_FALSE(box.Cancelled());
    box.btnCancel->click();
    EXPECT_TRUE(box.Cancelled());
    box.End();
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_FALSE(box.isVisible());
}
