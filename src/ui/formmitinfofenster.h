#pragma once

#include <QString>

class QWidget;

namespace vt {

// What most windows of the program share: a description text that the
// floating info window (TfrmInfoFenster) shows while the window is active,
// the info window docked beside the window, and a help topic.
//
// It is mixed into a widget class next to the Qt base the window needs:
//   class tfrmfoo : public QMainWindow, public TfrmVT
//   {
//       tfrmfoo(QWidget *parent) : QMainWindow(parent), TfrmVT(this) { ... }
//   };
// Showing, activating, moving and resizing the window are followed on their
// own (an event filter on the window): showing and activating push the
// description into the info window, every one of them re-docks it. When the
// window is hidden, the info window goes back to the window now active (or
// the nearest visible parent); with none it is hidden.
class TfrmVT
{
public:
    explicit TfrmVT(QWidget *window);
    virtual ~TfrmVT();
    TfrmVT(const TfrmVT &) = delete;
    TfrmVT &operator=(const TfrmVT &) = delete;

    // The window's objectName until a description is set (the info window
    // then shows the window's caption, never the internal name).
    QString WndDescription() const;
    // Stores the text and shows it in the info window when one exists.
    void SetWndDescription(const QString &description);

    // Places the info window beside this window after InfoWindowPos; only
    // while this window is visible and an info window exists.
    void DockInfoWindow();
    // Shows the description in the info window again and docks it here;
    // when a dialog closes, for the window the user is back in.
    void FollowedAgain();

    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int context) { m_helpContext = context; }
    // Opens the help topic of HelpContext (also on F1).
    void ShowHelp() const;

    QWidget *vtWindow() const { return m_window; }

private:
    class Events;
    void pushDescription();

    QWidget *m_window;
    Events *m_events;
    QString m_description;
    bool m_descriptionSet = false;
    int m_helpContext = 0;
};

} // namespace vt
