#pragma once

#include "common/stringtable.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QLabel;

namespace vt {

class TGrafikButton;
class TGrafikPanel;

// The floating info window: one instance for the whole program, showing the
// description of the active window. Closing it hides it and switches the
// setting IDInfoFenster off; the instance lives on until Release(). It stays
// on top of the program's windows (not of other programs'), but never over a
// message box: while one is shown it steps aside, and comes back when the
// last one has gone.
class TfrmInfoFenster : public QWidget
{
    Q_OBJECT
public:
    // The instance, or nullptr while none exists.
    static TfrmInfoFenster *instance();
    // Creates the instance when none exists (hidden) and returns it.
    static TfrmInfoFenster *Create();
    // Destroys the instance.
    static void Release();

    void SetText(const QString &text);
    QString Text() const;

    // Where it has no room beside the window it follows, it stands aside
    // rather than cover that window's controls, and comes back once there is
    // room again.
    void SetRoomBeside(bool room);

    TGrafikPanel *GP = nullptr;
    QLabel *LB_Text = nullptr;
    TGrafikButton *GB = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TfrmInfoFenster();
    ~TfrmInfoFenster() override;
    void ApplyLanguage();
    void messageBoxGone();

    StringTable m_st{QStringLiteral("infofenster")};
    QList<QPointer<QWidget>> m_messageBoxes; // shown now
    bool m_steppedAside = false;
    bool m_noRoom = false;
    bool m_asideForRoom = false;
};

// Where the info window goes beside a window (both rectangles on the screen)
// for a docking position: 0 left and 1 right at the top, 2 left and 3 right
// at the bottom. Any other position keeps current.
QPoint DockInfoPosition(int position, const QRect &window, const QSize &info, const QPoint &current);

} // namespace vt
