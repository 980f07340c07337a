// A program's real start (its main block, as its own main calls it), with a
// look at what the desktop gets once the main window is up: the caption the
// window manager shows, whether a value put into a line edit is drawn from
// its start, and whether F1 in a dialog's field presses the dialog's Help
// button. It prints what it saw and ends at once.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QMainWindow>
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

void lookWhenUp()
{
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!qobject_cast<QMainWindow *>(w) || !w->isVisible())
                continue;
            std::printf("caption=%s\nvaluestart=%d\nf1help=%d\n", qPrintable(shownCaption(w)),
                        int(valuesShowTheirStart()), int(f1PressesHelp()));
            std::fflush(stdout);
            std::_Exit(0);
        }
    });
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
