#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace vt::test {

// A key that is live in a window as it stands: pressing it now would reach
// its owner.
struct WindowKey {
    QKeySequence key;
    QString owner;   // "QPushButton btnOK \"&OK\"", "QAction DateiNeuCmd", ...
    const QObject *object; // the owner itself (a tab bar owns a key per tab)
    QWidget *scope;  // where the key holds: the window, or one widget (and
                     // its children) for keys bound to a widget
    bool mnemonic;   // an Alt letter of a caption
};

// The live keys of a window: the Alt letters of its shown buttons, labels
// with a buddy, group boxes, tabs and top menus (greyed out ones too: they
// hold once enabled), and the shortcuts of its enabled actions (in its menus,
// tool bars or on its widgets) and of its enabled QShortcuts.
QList<WindowKey> LiveKeys(QWidget *window);

// Keys that more than one owner holds at once in the window (a key bound to a
// widget clashes only with keys that hold where that widget is), one line
// per key: "Alt+H: QToolButton TBtnHilfe \"&Hilfe\" | menu \"&Hilfe\"".
// Without mnemonics only action and QShortcut keys are compared.
QStringList KeyClashes(QWidget *window, bool mnemonics = true);

// Letters used twice among the items of one of the window's menus (its menu
// bar's and its context menus).
QStringList MenuLetterClashes(QWidget *window);

// Shows each page of the window's shown tab widgets in turn, and on each page
// the pages of the tab widgets it holds, and calls visit with where it is
// (' tab "General" tab "Proxy"'); every tab widget is put back afterwards.
void ForEachTabPage(QWidget *window, const std::function<void(const QString &state)> &visit);

// Collects Qt's "Ambiguous shortcut" warnings while it lives.
class AmbiguityWatch
{
public:
    AmbiguityWatch();
    ~AmbiguityWatch();
    AmbiguityWatch(const AmbiguityWatch &) = delete;
    AmbiguityWatch &operator=(const AmbiguityWatch &) = delete;

    QStringList messages() const;
};

} // namespace vt::test
