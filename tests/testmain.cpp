// GoogleTest entry with a Qt application object, so that engines may use
// timers, queued calls and event loops. Tests that create windows link
// vt_testmain_gui instead, which makes a QApplication.
#include <gtest/gtest.h>
#ifdef VT_TEST_GUI
#include "ui/altletters.h"
#include "ui/filedialogdates.h"
#include "ui/helpkey.h"
#include "ui/menukey.h"
#include "ui/valuestart.h"
#include "support/modalguard.h"
#include <QApplication>
using App = QApplication;
#else
#include <QCoreApplication>
using App = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    App app(argc, argv);
#ifdef VT_TEST_GUI
    // As both programs do at start.
    vt::ShowStartOfProgramValues();
    vt::AnswerF1WithHelp();
    vt::OpenContextMenusWithShiftF10();
    vt::KeepAltLettersOutOfFields();
    // A box no step answers fails its test instead of hanging the binary.
    vt::test::ModalGuard modalGuard;
    vt::ShowFileDatesInProgramLocale();
#endif
    return RUN_ALL_TESTS();
}
