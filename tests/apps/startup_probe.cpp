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
#include <QLocale>
#include <QVBoxLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#ifdef PROBE_VENDREL
#include "editor/vendrelstartup.h"
#else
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

// Called again and again, from nested event loops too, until it has seen
// what it waits for.
void look(const QByteArray &road)
{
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
