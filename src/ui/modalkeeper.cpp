#include "ui/modalkeeper.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace vt {

namespace {

class ModalityKeeper : public QObject
{
public:
    explicit ModalityKeeper(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("vtModalityKeeper"));
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Sent when the native window goes and when the new one is there;
        // the window is looked at after both.
        if (watched == m_window && event->type() == QEvent::WinIdChange && m_window->isVisible()
            && m_window->windowModality() != Qt::NonModal && !m_pending) {
            m_pending = true;
            QMetaObject::invokeMethod(this, &ModalityKeeper::restore, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void restore()
    {
        m_pending = false;
        QWidget *window = m_window;
        if (!window || !window->isVisible() || window->windowModality() == Qt::NonModal)
            return;
        // Still the modal window in front, or below one of its own boxes:
        // nothing was lost.
        for (QWidget *modal = QApplication::activeModalWidget(); modal; modal = modal->parentWidget())
            if (modal == window)
                return;
        const QRect place = window->geometry();
        const QPointer<QWidget> focus = window->focusWidget();
        // QWidget's own show and hide: a dialog's would end its exec().
        window->QWidget::setVisible(false);
        window->QWidget::setVisible(true);
        window->setGeometry(place);
        window->raise();
        window->activateWindow();
        if (focus)
            focus->setFocus();
    }

    QPointer<QWidget> m_window;
    bool m_pending = false;
};

} // namespace

void KeepModalityWhenRecreated(QWidget *Window)
{
    if (Window && !Window->findChild<QObject *>(QStringLiteral("vtModalityKeeper"), Qt::FindDirectChildrenOnly))
        new ModalityKeeper(Window);
}

} // namespace vt
