// A program's real start (its main block, as its own main calls it), with a
// look at what the desktop gets once the main window is up: the caption the
// window manager shows, whether a value put into a line edit is drawn from
// its start, whether F1 in a dialog's field presses the dialog's Help
// button, and the locale dates and numbers are written in. It prints what it
// saw and ends at once.
//
// PROBE_ROAD takes another road once the program is up, and prints what the
// user is told:
//   tip-ok           presses OK on the tip of the day (which rewrites the
//                    tip file) and prints the message box that follows;
//   save-past-limit  saves a file of 64 KiB into the data folder, as any save
//                    of the program does, and prints how that went;
//   keys             presses Shift+F10 in a list that has a context menu and
//                    Alt+A in a field beside a grey "&Add", and prints
//                    whether the menu was asked for and what the field holds.
//   big-dialog       shows a dialog of 5000 x 4000 and prints the size it
//                    opened at and the screen's available area;
//   place            prints where the main window's frame and the Info
//                    window stand and the screen's available area;
//   import-details   with the project changed, runs Tools > Import details
//                    on a details file as a user does (the file chosen in
//                    the file dialog, "No" to saving the current data) and
//                    prints whether the Info window was shown before and is
//                    shown after.
//   message          prints the first message box the start shows (empty
//                    when the main window comes up without one);
//   file-dates       opens a file dialog on the data folder, as the program's
//                    own are opened, and prints a file and the date its
//                    "Date modified" column shows;
//   child-signals    starts a program as the browser, the mail program and
//                    the restarted program are started, and prints the
//                    signals that program ignores ("SigIgn" of its status).
#include "common/globvars.h"
#include "common/safefile.h"
#include "ui/filedialogdates.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTreeView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QLocale>
#include <QVBoxLayout>
#include <QMainWindow>
#include <QScreen>
#include <QMessageBox>
#include <QRadioButton>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#ifdef PROBE_VENDREL
#include "editor/vendrelstartup.h"
#else
#include "data/projectdata.h"
#include "shell/hauptformularunit.h"
#include "shell/startup.h"
#endif

namespace {

// The caption the desktop shows: Qt appends a display name, once one was
// set, to every window's title. Unset, the display name follows the
// application's name.
QString shownCaption(const QWidget *window)
{
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    const bool displayNameSet = QGuiApplication::applicationDisplayName() != QLatin1String("probe");
    QCoreApplication::setApplicationName(name);
    return displayNameSet ? window->windowTitle() + QStringLiteral(" - ") + QGuiApplication::applicationDisplayName()
                          : window->windowTitle();
}

// A long value set in code leaves the cursor at its end; drawn, the program
// shows its start.
bool valuesShowTheirStart()
{
    QLineEdit edit;
    edit.resize(60, edit.sizeHint().height());
    edit.setText(QStringLiteral("a value much longer than its field is wide"));
    edit.grab();
    return edit.cursorPosition() == 0;
}

// F1 typed into a field of a dialog that binds no key of its own.
bool f1PressesHelp()
{
    QDialog dialog;
    auto *field = new QLineEdit(&dialog);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Help, &dialog);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(field);
    layout->addWidget(buttons);
    bool pressed = false;
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, [&pressed] { pressed = true; });
    dialog.show();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(field, &f1);
    return pressed;
}

// Shift+F10 and a grey button's Alt letter, pressed in a window of the
// program as the user presses them.
QString keysInAWindow()
{
    QDialog dialog;
    auto *list = new QListWidget(&dialog);
    list->addItem(QStringLiteral("item"));
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    bool menu = false;
    QObject::connect(list, &QWidget::customContextMenuRequested, [&menu] { menu = true; });
    auto *field = new QLineEdit(&dialog);
    auto *add = new QPushButton(QStringLiteral("&Add"), &dialog);
    add->setEnabled(false);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(field);
    layout->addWidget(add);
    dialog.show();
    QKeyEvent shiftF10(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
    QApplication::sendEvent(list, &shiftF10);
    QKeyEvent altA(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier, QStringLiteral("a"));
    QApplication::sendEvent(field, &altA);
    return QStringLiteral("shiftf10menu=%1\naltfield=%2").arg(int(menu)).arg(field->text());
}

[[noreturn]] void report(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
    std::_Exit(0);
}

QWidget *visibleWindow(const char *objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(objectName))
            return w;
    return nullptr;
}

#ifndef PROBE_VENDREL
bool infoShown()
{
    const QWidget *info = visibleWindow("frmInfoFenster");
    return info != nullptr;
}

// One step of Tools > Import details each time the next window is up.
void importDetails()
{
    static int step = 0;
    static bool infoBefore = false;
    static int quiet = 0;
    QWidget *modal = QApplication::activeModalWidget();
    // The tip of the day, whenever it comes, is put away first.
    if (modal && modal->objectName() == QLatin1String("frmTippDesTages")) {
        if (auto *tip = qobject_cast<QDialog *>(modal))
            QTimer::singleShot(0, tip, &QDialog::reject);
        return;
    }
    switch (step) {
    case 0: {
        QWidget *main = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow *>(w) && w->isVisible())
                main = w;
        if (!main || modal)
            return;
        infoBefore = infoShown();
        auto *window = static_cast<vt::TfrmHauptFormular *>(main);
        window->CurrentProject()->Geaendert = true;
        const QString file = vt::GlobaleVariablen.ProgrammPfad + QStringLiteral("import.txt");
        QString error;
        if (!vt::WriteFileAtomically(file, "1 = Imported\n" + QByteArray("2 = 5\n").repeated(41), &error))
            report(QStringLiteral("error=") + error);
        auto *import = main->findChild<QAction *>(QStringLiteral("ExtrasKenndatenImport"));
        if (!import)
            report(QStringLiteral("error=no import command"));
        QTimer::singleShot(0, import, &QAction::trigger);
        step = 1;
        return;
    }
    case 1:
        if (modal && modal->objectName() == QLatin1String("frmKenndatenImport")) {
            if (auto *line = modal->findChild<QLineEdit *>(QStringLiteral("edZeile")))
                line->setText(QStringLiteral("1"));
            // Lines it cannot read are left empty.
            if (const auto radios = modal->findChildren<QRadioButton *>(); radios.size() == 2)
                radios.at(1)->setChecked(true);
            if (auto *choose = modal->findChild<QAbstractButton *>(QStringLiteral("Button1")))
                QTimer::singleShot(0, choose, &QAbstractButton::click);
            step = 2;
        }
        return;
    case 2:
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialog->setDirectory(vt::GlobaleVariablen.ProgrammPfad);
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(QStringLiteral("import.txt"));
            QTimer::singleShot(0, dialog, [dialog] {
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(dialog->focusWidget() ? dialog->focusWidget() : dialog, &enter);
            });
            step = 3;
        }
        return;
    case 3:
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            for (QAbstractButton *b : box->buttons())
                if (box->buttonRole(b) == QMessageBox::NoRole)
                    QTimer::singleShot(0, b, &QAbstractButton::click);
            step = 4;
        }
        return;
    default:
        // Shown again, or still hidden once all is quiet.
        if (modal || visibleWindow("frmKenndatenImport"))
            return;
        if (!infoShown() && ++quiet < 10)
            return;
        report(QStringLiteral("infobefore=%1\ninfoafter=%2").arg(int(infoBefore)).arg(int(infoShown())));
    }
}
#endif

// Called again and again, from nested event loops too, until it has seen
// what it waits for.
void look(const QByteArray &road)
{
#ifndef PROBE_VENDREL
    if (road == "import-details") {
        importDetails();
        return;
    }
#endif
    if (road == "message") {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                report(QStringLiteral("message=") + box->text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
        // The main window up with nothing above it: the start said nothing.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow *>(w) && w->isVisible() && !QApplication::activeModalWidget())
                report(QStringLiteral("message="));
        return;
    }
    if (road == "tip-ok") {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                report(QStringLiteral("message=") + box->text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
        if (QWidget *tip = visibleWindow("frmTippDesTages")) {
            // Pressed from an event of its own: the box it may bring up runs
            // a loop in which this look goes on.
            if (auto *ok = tip->findChild<QAbstractButton *>(QStringLiteral("OKBtn")); ok && ok->isEnabled())
                QTimer::singleShot(0, ok, &QAbstractButton::click);
        }
        return;
    }
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QMainWindow *>(w) || !w->isVisible())
            continue;
        if (road == "keys")
            report(keysInAWindow());
        const auto rect = [](const QRect &r) { return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
        const QRect area = w->screen()->availableGeometry();
        if (road == "big-dialog") {
            auto *dialog = new QDialog(w);
            dialog->resize(5000, 4000);
            dialog->show();
            report(QStringLiteral("dialog=%1\narea=%2").arg(rect(dialog->frameGeometry()), rect(area)));
        }
        if (road == "place") {
            // Where both stand once the moves the start set off have all
            // been handled: the events are drained until a pass moves nothing.
            QString places;
            for (int pass = 0; pass < 50; ++pass) {
                const QWidget *info = visibleWindow("frmInfoFenster");
                const QString now = QStringLiteral("frame=%1\narea=%2\ninfo=%3")
                                        .arg(rect(w->frameGeometry()), rect(area),
                                             info ? rect(info->frameGeometry()) : QString());
                if (now == places)
                    break;
                places = now;
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            }
            report(places);
        }
        if (road == "file-dates") {
            const QString folder = vt::GlobaleVariablen.ProgrammPfad;
            const QString file = QDir(folder).entryInfoList(QDir::Files).value(0).absoluteFilePath();
            QFileDialog dialog(w, QStringLiteral("Open"), folder);
            dialog.setViewMode(QFileDialog::Detail);
            dialog.show();
            auto *files = dialog.findChild<QFileSystemModel *>();
            auto *view = dialog.findChild<QTreeView *>();
            QString shown = QStringLiteral("(no file view)");
            if (files && view) {
                QStyleOptionViewItem option;
                const QModelIndex cell = files->index(file, 3);
                if (auto *delegate = qobject_cast<vt::FileDateDelegate *>(view->itemDelegateForIndex(cell)))
                    delegate->initStyleOption(&option, cell);
                else
                    option.text = files->data(cell).toString(); // what Qt's own column shows
                shown = option.text;
            }
            report(QStringLiteral("file=%1\nfiledate=%2").arg(file, shown));
        }
        if (road == "child-signals") {
            QProcess child;
            child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("grep SigIgn /proc/self/status")});
            child.waitForFinished(30000);
            report(QStringLiteral("child=") + QString::fromLatin1(child.readAllStandardOutput().trimmed()));
        }
        if (road == "save-past-limit") {
            QString error;
            const bool saved = vt::WriteFileAtomically(vt::GlobaleVariablen.ProgrammPfad + QStringLiteral("probe.txt"),
                                                       QByteArray(64 * 1024, 'x'), &error);
            report(QStringLiteral("saved=%1\nerror=%2").arg(int(saved)).arg(error));
        }
        report(QStringLiteral("caption=%1\nvaluestart=%2\nf1help=%3\nlocale=%4")
                   .arg(shownCaption(w))
                   .arg(int(valuesShowTheirStart()))
                   .arg(int(f1PressesHelp()))
                   .arg(QLocale().name()));
    }
}

void lookWhenUp()
{
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] { look(qgetenv("PROBE_ROAD")); });
    timer->start(50);
}

} // namespace

int main(int argc, char **argv)
{
    qAddPreRoutine(lookWhenUp);
#ifdef PROBE_VENDREL
    return vt::editor::RunVendrel(argc, argv);
#else
    return vt::RunOrvanta(argc, argv);
#endif
}
