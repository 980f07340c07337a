#pragma once

class QToolBar;

namespace vt {

// Makes a tool bar's buttons reachable by keyboard: each action's button shows
// the action's Alt letter (a tool bar drops it), so that the letter runs the
// command wherever the focus is in the window, and every button is a stop
// of Tab. Call it again whenever the actions' texts change (a language
// switch).
void MakeToolBarKeyboardReady(QToolBar *bar);

// Makes every button of a tool bar a stop of Tab, without Alt letters: for
// bars whose commands have their keys elsewhere (a menu's letters and
// shortcuts), where a second letter would meet the menu bar's.
void MakeToolBarTabStops(QToolBar *bar);

} // namespace vt
