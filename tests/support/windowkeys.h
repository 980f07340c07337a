#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QAction;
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

// Commands of a window that has Alt letters but carry none themselves, one
// line each ("no letter: QPushButton btnAdd \"Add\""). Commands are: the
// shown buttons whose caption is drawn (push, tool, check and radio buttons;
// an icon-only tool button shows no letter, a tool button that stands for an
// entry of the window's menus has the entry's letter, a button that is a
// label's buddy has the label's, a radio button is reached through the
// letter of its group box and then the arrow keys, and so is a check box in a
// group of nothing but check boxes, then Tab), picture buttons
// that carry a caption of their own, checkable group boxes, the entries of
// the window's menus and context menus, and the labels that hand the focus to
// a field (a label with a buddy). A label that shows a letter without a field
// to hand the focus to is named too. A window without a single letter is
// left alone.
QStringList MissingLetters(QWidget *window);

// The menus the window holds (its menu bar's with their submenus, and its
// context menus: those its widgets own, and the widgets that show their own
// actions), each with a title to name it by.
struct WindowMenu {
    QString title;
    QList<QAction *> items;
};
QList<WindowMenu> WindowMenus(QWidget *window);

// The shown, enabled buttons of the window that a user knows as Help: a
// dialog button box's help button, or a button whose caption (or, for an
// icon-only tool button, tooltip) reads "Help", "Hilfe" or "Aide".
QList<QAbstractButton *> HelpButtons(QWidget *window);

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
