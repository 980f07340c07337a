#include "common/globvars.h"
#include "common/inifile.h"
#include "common/messages.h"
#include "common/stringtable.h"
#include "support/screenshot.h"
#include "ui/formmitinfofenster.h"
#include "ui/grafikbutton.h"
#include "ui/grafikpanel.h"
#include "ui/infofensterunit.h"
#include "ui/languagefollow.h"
#include "ui/messageboxservice.h"
#include "ui/skin.h"
#include "ui/stddialogfeldunit.h"
#include "ui/uitest.h"
#include "ui/windowplacement.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace vt;

namespace {

// A dialog as a later window builds one: its own captions follow the
// language after the base dialog's.
class SampleDialog : public TfrmVTDialogfeld
{
public:
    SampleDialog()
    {
        FollowLanguage(this, [this] {
            btnAbbruch->setText(LanguageDispatcher::instance().activeLanguage() == LangGerman
                                    ? QStringLiteral("&Schließen")
                                    : QStringLiteral("&Close"));
        });
    }
};

// A plain window with a description.
class SampleWindow : public QWidget, public TfrmVT
{
public:
    SampleWindow()
        : TfrmVT(this)
    {
        setObjectName(QStringLiteral("frmSample"));
    }
};

QColor centrePixel(QWidget *w)
{
    return w->grab().toImage().pixelColor(w->width() / 2, w->height() / 2);
}

class LanguageReset : public ::testing::Test
{
protected:
    ~LanguageReset() override { LanguageDispatcher::instance().setActiveLanguage(LangEnglish); }
};

} // namespace

using BaseDialog = LanguageReset;

TEST_F(BaseDialog, CentresItsVisibleButtons)
{
    SampleDialog dialog;
    dialog.resize(455, 300);
    dialog.show();
    EXPECT_EQ(dialog.btnOK->x(), 105);
    EXPECT_EQ(dialog.btnAbbruch->x(), 190);
    EXPECT_EQ(dialog.btnHilfe->x(), 275);
    EXPECT_EQ(dialog.btnOK->geometry(), QRect(105, 6, 75, 23));
    test::saveScreenshot(&dialog, QStringLiteral("vtdialogfeld"));

    dialog.btnOK->hide();
    dialog.ArrangeButtons();
    EXPECT_EQ(dialog.btnAbbruch->x(), 455 / 2 - 80);
    EXPECT_EQ(dialog.btnHilfe->x(), 455 / 2 + 5);

    // A button added in code joins; a greater Tag puts it first.
    auto *extra = new QPushButton(QStringLiteral("&Start"), dialog.pnlButtons);
    extra->setGeometry(0, 6, 75, 23);
    extra->setProperty("Tag", 1);
    extra->show();
    dialog.resize(500, 300);
    EXPECT_EQ(extra->x(), 127);
    EXPECT_EQ(dialog.btnAbbruch->x(), 212);
    EXPECT_EQ(dialog.btnHilfe->x(), 297);

    // With the button panel hidden nothing moves.
    dialog.pnlButtons->hide();
    dialog.resize(600, 300);
    EXPECT_EQ(extra->x(), 127);
}

TEST_F(BaseDialog, CaptionsFollowTheLanguage)
{
    SampleDialog dialog;
    EXPECT_EQ(dialog.btnOK->text(), QStringLiteral("&OK"));
    EXPECT_EQ(dialog.btnAbbruch->text(), QStringLiteral("&Close"));
    EXPECT_EQ(dialog.btnHilfe->text(), QStringLiteral("&Help"));
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    EXPECT_EQ(dialog.btnAbbruch->text(), QStringLiteral("&Schließen"));
    EXPECT_EQ(dialog.btnHilfe->text(), QStringLiteral("&Hilfe"));
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    dialog.btnAbbruch->click();
    EXPECT_EQ(rejected.count(), 1);
}

using InfoWindow = LanguageReset;

TEST_F(InfoWindow, FollowsTheActiveWindow)
{
    ASSERT_EQ(TfrmInfoFenster::instance(), nullptr);
    SampleWindow window;
    EXPECT_EQ(window.WndDescription(), QStringLiteral("frmSample"));
    window.SetWndDescription(QStringLiteral("before")); // no info window: only stored
    window.setGeometry(200, 150, 300, 200);
    window.show();

    RegistryEintraege.IDInfoFenster = true;
    InfoWindowPos = 1;
    TfrmInfoFenster *info = TfrmInfoFenster::Create();
    EXPECT_EQ(TfrmInfoFenster::Create(), info);
    info->show();
    EXPECT_EQ(info->Text(), QStringLiteral("Welcome to Veltrane! This window contains useful tips and hints"));
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    EXPECT_TRUE(info->Text().startsWith(QStringLiteral("Willkommen bei Veltrane!")));
    test::saveScreenshot(info, QStringLiteral("infofenster"));

    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &activate);
    EXPECT_EQ(info->Text(), QStringLiteral("before"));
    EXPECT_EQ(info->pos(), window.frameGeometry().topRight() + QPoint(1, 0));

    window.SetWndDescription(QStringLiteral("after"));
    EXPECT_EQ(info->Text(), QStringLiteral("after"));
    {
        // A hidden window that follows a language switch keeps its text to itself.
        SampleWindow hidden;
        hidden.SetWndDescription(QStringLiteral("hidden"));
        EXPECT_EQ(info->Text(), QStringLiteral("after"));
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    EXPECT_EQ(info->Text(), QStringLiteral("after"));

    InfoWindowPos = 2;
    window.move(400, 300);
    QTest::qWait(1);
    const QRect frame = window.frameGeometry();
    EXPECT_EQ(info->pos(), QPoint(frame.left() - info->width(), frame.top() + frame.height() - info->height()));

    // Beside a window that fills the screen it stays whole on the screen.
    const QRect screen = window.screen()->availableGeometry();
    InfoWindowPos = 1;
    window.setGeometry(screen);
    QTest::qWait(1);
    EXPECT_TRUE(screen.contains(info->frameGeometry())) << info->pos().x() << "," << info->pos().y();
    InfoWindowPos = 2;
    window.setGeometry(400, 300, 300, 200);
    QTest::qWait(1);

    // A dialog over the window: the info window follows it, and goes back
    // to the window when the dialog closes.
    SampleWindow dialog;
    dialog.setParent(&window, Qt::Dialog);
    dialog.SetWndDescription(QStringLiteral("dialog"));
    dialog.setGeometry(250, 250, 200, 100);
    dialog.show();
    EXPECT_EQ(info->Text(), QStringLiteral("dialog"));
    dialog.hide();
    QTest::qWait(5);
    EXPECT_EQ(info->Text(), QStringLiteral("after"));
    const QRect back = window.frameGeometry();
    EXPECT_EQ(info->pos(), QPoint(back.left() - info->width(), back.top() + back.height() - info->height()));
    // No described window left: it steps aside until one is shown again.
    window.hide();
    QTest::qWait(5);
    EXPECT_FALSE(info->isVisible());
    window.show();
    EXPECT_TRUE(info->isVisible());

    // The close button hides it and switches it off for the next start.
    QTest::mouseClick(info->GB, Qt::LeftButton);
    EXPECT_FALSE(info->isVisible());
    EXPECT_FALSE(RegistryEintraege.IDInfoFenster);
    window.SetWndDescription(QStringLiteral("still received"));
    EXPECT_EQ(info->Text(), QStringLiteral("still received"));

    TfrmInfoFenster::Release();
    EXPECT_EQ(TfrmInfoFenster::instance(), nullptr);
    window.SetWndDescription(QStringLiteral("none"));
    RegistryEintraege.IDInfoFenster = true;
}

// The info window stays on top of the program's windows only (a tool window
// of the program, not above other programs'), and a message box is never
// covered: while one is shown, the info window steps aside, and it comes back
// when the last box has gone; closed meanwhile, it stays closed.
TEST_F(InfoWindow, StepsAsideWhileAMessageBoxIsShown)
{
    SampleWindow window;
    window.setGeometry(200, 150, 300, 200);
    window.show();
    RegistryEintraege.IDInfoFenster = true;
    TfrmInfoFenster *info = TfrmInfoFenster::Create();
    info->show();
    EXPECT_EQ(info->windowType(), Qt::Tool);
    EXPECT_FALSE(info->windowFlags() & Qt::WindowStaysOnTopHint);
    TMessageBoxService boxes;
    std::optional<bool> shownDuringBox, shownDuringSecondBox;
    test::onNextModal([&](QWidget *box) {
        shownDuringBox = info->isVisible();
        // A box that a box brings up.
        test::onNextModal([&](QWidget *second) {
            shownDuringSecondBox = info->isVisible();
            QTest::keyClick(second, Qt::Key_Return);
        });
        boxes.ask(MsgType::Error, QStringLiteral("Invalid line!"), MsgOk, MsgOk);
        EXPECT_FALSE(info->isVisible()); // the first box is still up
        QTest::keyClick(box, Qt::Key_Return);
    });
    boxes.ask(MsgType::Warning, QStringLiteral("Import details"), MsgOk, MsgOk);
    EXPECT_EQ(shownDuringBox, std::optional<bool>(false));
    EXPECT_EQ(shownDuringSecondBox, std::optional<bool>(false));
    EXPECT_TRUE(info->isVisible());

    // Closed while a box is up: it does not come back.
    test::onNextModal([&](QWidget *box) {
        info->close();
        QTest::keyClick(box, Qt::Key_Return);
    });
    boxes.ask(MsgType::Information, QStringLiteral("Done"), MsgOk, MsgOk);
    EXPECT_FALSE(info->isVisible());
    TfrmInfoFenster::Release();
    RegistryEintraege.IDInfoFenster = true;
}

// The info window never covers the window it follows: beside it on its side,
// else on the other; where neither side has room it stands aside until the
// window moves where there is. A window the desktop placed (the main window
// at its first start) is moved so that both stand side by side where the
// screen holds both.
TEST_F(InfoWindow, CoversNoPartOfTheWindowItFollows)
{
    const int position = InfoWindowPos;
    RegistryEintraege.IDInfoFenster = true;
    TfrmInfoFenster *info = TfrmInfoFenster::Create();
    info->show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int infoWidth = info->frameGeometry().width();
    const auto besideAndWhole = [&](const QWidget &w) {
        return info->isVisible() && area.contains(info->frameGeometry())
               && !info->frameGeometry().intersects(w.frameGeometry());
    };

    InfoWindowPos = 1; // right of the window
    SampleWindow window;
    window.setGeometry(area.right() - 350, area.top() + 100, 300, 200); // no room on the right
    window.show();
    EXPECT_TRUE(besideAndWhole(window));
    EXPECT_LT(info->x(), window.x()); // on the other side

    // As wide as the screen but for less than the info window on each side.
    window.setGeometry(area.left() + infoWidth / 2 + 10, area.top() + 100, area.width() - infoWidth - 20, 200);
    EXPECT_FALSE(info->isVisible());
    window.move(area.left() + 2, window.y()); // room on the right again
    EXPECT_TRUE(besideAndWhole(window));
    EXPECT_GT(info->x(), window.x());

    // Placed by the desktop, where both fit side by side.
    SampleWindow placedByTheDesktop;
    placedByTheDesktop.resize(area.width() - infoWidth - 40, 200);
    placedByTheDesktop.move(area.left() + infoWidth / 2 + 20, area.top() + 50); // centred, as a desktop may
    placedByTheDesktop.setAttribute(Qt::WA_Moved, false); // yet the desktop's place
    placedByTheDesktop.show();
    EXPECT_TRUE(besideAndWhole(placedByTheDesktop));
    EXPECT_TRUE(area.contains(placedByTheDesktop.frameGeometry()));

    placedByTheDesktop.hide();
    window.hide();
    TfrmInfoFenster::Release();
    InfoWindowPos = position;
}

// Every window opens inside the available area of its screen, as both
// programs set it up: one placed partly below or beside it is moved in, one
// larger than it is made smaller (down to its minimum), a stored place off
// every screen is moved onto one. Where the desktop places a window, and for
// menus and tool windows, nothing changes.
TEST(Screen, WindowsOpenInsideTheAvailableArea)
{
    const std::unique_ptr<QObject> keeper(KeepWindowsOnScreen());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const auto inside = [&area](const QWidget &w) { return area.contains(w.frameGeometry()); };
    const struct {
        const char *what;
        QRect placed;
        QSize minimum;
    } cases[] = {
        {"partly below", QRect(area.left() + 40, area.bottom() - 100, 400, 300), QSize(0, 0)},
        {"partly right and above", QRect(area.right() - 50, area.top() - 200, 300, 250), QSize(0, 0)},
        {"larger than the area", QRect(area.topLeft() + QPoint(30, 30), area.size() + QSize(400, 300)), QSize(200, 150)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDialog dialog;
        dialog.setMinimumSize(c.minimum);
        dialog.setGeometry(c.placed);
        dialog.show();
        EXPECT_TRUE(inside(dialog)) << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y() << " "
                                    << dialog.frameGeometry().width() << "x" << dialog.frameGeometry().height();
    }
    {
        // Its minimum size holds, even beyond the area; the title bar stays on it.
        QDialog dialog;
        dialog.setMinimumSize(area.size() + QSize(100, 100));
        dialog.move(area.topLeft() + QPoint(50, 50));
        dialog.show();
        EXPECT_EQ(dialog.size(), area.size() + QSize(100, 100));
        EXPECT_EQ(dialog.frameGeometry().topLeft(), area.topLeft());
    }
    {
        // A stored place on a screen that is gone.
        IniFile ini;
        ini.writeInteger(QStringLiteral("W"), QStringLiteral("Left"), -3000);
        ini.writeInteger(QStringLiteral("W"), QStringLiteral("Top"), area.bottom() + 2000);
        ini.writeInteger(QStringLiteral("W"), QStringLiteral("Width"), 320);
        ini.writeInteger(QStringLiteral("W"), QStringLiteral("Height"), 240);
        SampleWindow window;
        ReadWindowPlacement(ini, QStringLiteral("W"), &window, QSize(100, 100));
        EXPECT_TRUE(inside(window));
        EXPECT_EQ(window.size(), QSize(320, 240));
    }
    {
        // The program's first window, placed from its store before the
        // desktop has framed any window: room is left for the title bar the
        // desktop adds (the style's, at the least), or it would stand below
        // the screen's edge.
        ASSERT_FALSE(std::any_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                                 [](const QWidget *w) { return w->isVisible(); }));
        IniFile ini;
        ini.writeInteger(QStringLiteral("W"), QStringLiteral("Left"), 0);
        ini.writeInteger(QStringLiteral("W"), QStringLiteral("Top"), area.bottom() + 2000);
        ini.writeInteger(QStringLiteral("W"), QStringLiteral("Width"), 320);
        ini.writeInteger(QStringLiteral("W"), QStringLiteral("Height"), 240);
        SampleWindow first;
        ReadWindowPlacement(ini, QStringLiteral("W"), &first, QSize(100, 100));
        const int titleBar = first.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &first);
        EXPECT_LE(first.y() + titleBar + first.height(), area.bottom() + 1) << first.y();
    }
    {
        // The desktop's own placement and a menu are left as they are.
        QDialog placedByTheDesktop;
        placedByTheDesktop.resize(200, 100);
        placedByTheDesktop.show();
        EXPECT_FALSE(placedByTheDesktop.testAttribute(Qt::WA_Moved));
        QMenu menu;
        menu.addAction(QStringLiteral("Item"));
        const QPoint offArea = area.bottomRight() + QPoint(10, 10);
        menu.move(offArea);
        menu.show();
        EXPECT_GE(menu.x(), offArea.x()); // a menu places itself
        EXPECT_GE(menu.y(), offArea.y());
        menu.hide();
    }
}

TEST(GrafikButton, PressDragOffAndBack)
{
    TGrafikButton button;
    button.resize(90, 28);
    button.SetPictures(skin::ButtonPictures(button.size(), QStringLiteral("Details"), QColor(0x20, 0x60, 0xa0)));
    QSignalSpy clicked(&button, &TGrafikButton::clicked);
    button.show();
    test::saveScreenshot(&button, QStringLiteral("grafikbutton_normal"));

    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button.CurrentPicture(), TGrafikButton::PicPressed);
    QTest::mouseMove(&button, QPoint(100, 5));
    QMouseEvent off(QEvent::MouseMove, QPointF(100, 5), QPointF(100, 5), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&button, &off);
    EXPECT_EQ(button.CurrentPicture(), TGrafikButton::PicNormal);
    QMouseEvent back(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&button, &back);
    EXPECT_EQ(button.CurrentPicture(), TGrafikButton::PicPressed);
    test::saveScreenshot(&button, QStringLiteral("grafikbutton_pressed"));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(button.CurrentPicture(), TGrafikButton::PicMouseOver);

    // Released outside: no click.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(100, 5));
    EXPECT_EQ(clicked.count(), 1);

    button.SetSelected(true);
    button.setEnabled(false);
    EXPECT_EQ(button.CurrentPicture(), TGrafikButton::PicPressed);
    button.SetSelected(false);
    EXPECT_EQ(button.CurrentPicture(), TGrafikButton::PicDisable);
    button.SetPicture(7, QPixmap(1, 1)); // ignored
    EXPECT_TRUE(button.GetPicture(7).isNull());
}

TEST(GrafikPanel, PaintsColourOrBody)
{
    TGrafikPanel panel;
    panel.resize(60, 40);
    panel.SetColor(QColor(10, 200, 30));
    EXPECT_EQ(centrePixel(&panel), QColor(10, 200, 30));
    QPixmap body(4, 4);
    body.fill(QColor(200, 20, 20));
    panel.SetPicture(TGrafikPanel::PicBody, body);
    EXPECT_EQ(centrePixel(&panel), QColor(200, 20, 20));
    EXPECT_EQ(panel.grab().toImage().pixelColor(0, 0), QColor(200, 20, 20)); // stretched over all
    EXPECT_THROW(panel.SetPicture(9, body), std::out_of_range);
    EXPECT_THROW(panel.GetPicture(-1), std::out_of_range);
}

using MessageBoxes = LanguageReset;

TEST_F(MessageBoxes, TitleAndButtonsInTheActiveLanguage)
{
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    TMessageBoxService service;
    QStringList captions;
    QString title;
    test::onNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_TRUE(box);
        title = box->windowTitle();
        for (QAbstractButton *b : box->buttons())
            captions << b->text();
        test::saveScreenshot(box, QStringLiteral("messagebox"));
        for (QAbstractButton *b : box->buttons())
            if (b->text() == QStringLiteral("&Nein"))
                b->click();
    });
    EXPECT_EQ(service.ask(MsgType::Confirmation, QStringLiteral("Speichern?"), MsgYes | MsgNo | MsgCancel, MsgYes),
              MsgNo);
    EXPECT_EQ(title, QStringLiteral("Bestätigen"));
    captions.sort();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein"), QStringLiteral("Abbrechen")}));

    // Escape answers with the most cautious button.
    test::onNextModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(service.ask(MsgType::Warning, QStringLiteral("?"), MsgYes | MsgNo, MsgYes), MsgNo);
}
