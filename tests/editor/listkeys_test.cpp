// vendrel's service list by keyboard: its fields and the "Datenbank" commands
// by their letters, and the service editor's text viewer by its keys.
#include "editor/einlesen.h"
#include "editor/engine/editordatabase.h"
#include "editor/hauptformular.h"
#include "support/vendrel.h"
#include "support/windowkeys.h"
#include "ui/uitest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace vt;
using namespace vt::editor;

using VendrelKeys = test::VendrelWindowTest;

// The list's fields and the "Datenbank" commands by their letters; the text
// viewer of the service editor has no key twice and F1 opens its help.
TEST_F(VendrelKeys, TheListsLettersLeadToTheirFieldsAndCommandsAndTheViewerHelps)
{
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.Grid()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), window.SortBox());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), window.QuickSearch());
    for (QMenu *menu : window.menuBar()->findChildren<QMenu *>())
        for (QAction *action : menu->actions())
            if (!action->isSeparator()) {
                EXPECT_TRUE(action->text().contains(QLatin1Char('&'))) << action->text().toStdString();
            }
    EXPECT_TRUE(test::MenuLetterClashes(&window).isEmpty());
    window.hide();

    QStringList problems;
    test::onNextModal([&](QWidget *viewer) {
        problems << test::KeyClashes(viewer);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        static_cast<QDialog *>(viewer)->reject();
    });
    window.Einlesen()->ShowText(QStringLiteral("Felder"), QStringLiteral("name=url"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(opened, QStringList{root.filePath(QStringLiteral("help/de/13.htm"))});
}
