// F1 where nothing else takes it: the window's Help button, else the help of
// the window it was opened from.
#include "ui/helpkey.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vt;

namespace {

// A field that answers F1 itself.
class OwnHelpField : public QLineEdit
{
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_F1) {
            ++presses;
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

void pressF1(QWidget *window, QWidget *focus)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_F1);
}

} // namespace

TEST(HelpKey, F1PressesTheHelpButtonUnlessTheWindowTakesTheKeyItself)
{
    QDialog boxed;
    auto *field = new QLineEdit(&boxed);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Help, &boxed);
    (new QVBoxLayout(&boxed))->addWidget(field);
    boxed.layout()->addWidget(buttons);
    QSignalSpy boxHelp(buttons, &QDialogButtonBox::helpRequested);
    boxed.show();
    pressF1(&boxed, field);
    EXPECT_EQ(boxHelp.count(), 1) << "from a text field";
    QTest::keyClick(buttons->button(QDialogButtonBox::Ok), Qt::Key_F1);
    EXPECT_EQ(boxHelp.count(), 2) << "from a button";
    boxed.hide();

    // A plain button is a Help button only once it is named one; a greyed out
    // one is not pressed.
    QDialog plain;
    auto *ownField = new OwnHelpField;
    auto *other = new QLineEdit;
    auto *help = new QPushButton(QStringLiteral("&Help"));
    auto *layout = new QVBoxLayout(&plain);
    for (QWidget *w : {static_cast<QWidget *>(ownField), static_cast<QWidget *>(other), static_cast<QWidget *>(help)})
        layout->addWidget(w);
    QSignalSpy clicks(help, &QPushButton::clicked);
    plain.show();
    pressF1(&plain, other);
    EXPECT_EQ(clicks.count(), 0);
    MarkHelpButton(help);
    pressF1(&plain, other);
    EXPECT_EQ(clicks.count(), 1);
    pressF1(&plain, ownField);
    EXPECT_EQ(ownField->presses, 1);
    EXPECT_EQ(clicks.count(), 1) << "the field's own F1 stays its own";
    help->setEnabled(false);
    pressF1(&plain, other);
    EXPECT_EQ(clicks.count(), 1);
    help->setEnabled(true);

    // A window that binds F1 itself keeps it: one help, not two.
    auto *key = new QShortcut(QKeySequence::HelpContents, &plain);
    QSignalSpy keyed(key, &QShortcut::activated);
    pressF1(&plain, other);
    EXPECT_EQ(keyed.count(), 1);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(HelpKey, ADialogWithoutHelpAnswersWithTheHelpOfItsWindow)
{
    QWidget main;
    int mainHelp = 0;
    SetWindowHelp(&main, [&] { ++mainHelp; });
    main.show();

    QDialog viewer(&main);
    auto *text = new QLineEdit(&viewer);
    viewer.show();
    pressF1(&viewer, text);
    EXPECT_EQ(mainHelp, 1);

    // Its own Help button comes first.
    QDialog withHelp(&viewer);
    auto *field = new QLineEdit;
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Help);
    auto *layout = new QVBoxLayout(&withHelp);
    layout->addWidget(field);
    layout->addWidget(buttons);
    QSignalSpy own(buttons, &QDialogButtonBox::helpRequested);
    withHelp.show();
    pressF1(&withHelp, field);
    EXPECT_EQ(own.count(), 1);
    EXPECT_EQ(mainHelp, 1);

    // A window on its own, without any help, lets the key go.
    QDialog alone;
    auto *lone = new QLineEdit(&alone);
    alone.show();
    pressF1(&alone, lone);
    EXPECT_EQ(mainHelp, 1);
}
