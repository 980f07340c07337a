#include "common/messages.h"
#include "support/modalguard.h"
#include "ui/messageboxservice.h"
#include "ui/uitest.h"

#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace vt;
using namespace std::chrono_literals;

// The window tests run under a guard: a modal box that no step answers
// (a message box without an escape button too, or any dialog) is closed after
// the guard's time and fails the test it opened in, so the binary goes on.
// A box the test answers is left to it.
TEST(ModalGuard, AnUnansweredBoxFailsItsTestAndIsClosed)
{
    ASSERT_TRUE(test::ModalGuard::instance());
    EXPECT_GE(test::ModalGuard::instance()->bound(), 10s); // far beyond any box a test answers
    const test::ModalGuardBound shortly(300ms);
    const int closedBefore = test::ModalGuard::instance()->closed();

    TMessageBoxService boxes;
    EXPECT_NONFATAL_FAILURE(boxes.ask(MsgType::Information, QStringLiteral("Nobody answers this"), MsgYes | MsgNo,
                                      MsgYes),
                            "Nobody answers this");
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("A dialog left open"));
    int result = -1;
    EXPECT_NONFATAL_FAILURE(result = dialog.exec(), "A dialog left open");
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(test::ModalGuard::instance()->closed(), closedBefore + 2);

    // Answered by the test: no failure, nothing closed by the guard.
    test::onNextModal([](QWidget *box) { QTest::keyClick(box, Qt::Key_Return); });
    EXPECT_EQ(boxes.ask(MsgType::Confirmation, QStringLiteral("Answered"), MsgYes | MsgNo, MsgNo), MsgNo);
    EXPECT_EQ(test::ModalGuard::instance()->closed(), closedBefore + 2);
}
