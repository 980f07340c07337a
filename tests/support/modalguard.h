#pragma once

// A modal box that no step of a test answers would wait in its exec() for
// ever, and the whole test binary with it. The guard watches the modal
// windows from the event loop they run in: one still up after a generous
// time fails the test that is running and is closed, so the test goes on and
// the binary ends. Boxes a test answers are gone long before that.
// VT_MODAL_GUARD_SECONDS sets the time (for a debugger, say).
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <utility>

namespace vt::test {

class ModalGuard : public QObject
{
public:
    static constexpr std::chrono::milliseconds kDefaultBound{std::chrono::seconds(30)};

    ModalGuard()
    {
        bool ok = false;
        const int seconds = qEnvironmentVariableIntValue("VT_MODAL_GUARD_SECONDS", &ok);
        m_bound = ok && seconds > 0 ? std::chrono::milliseconds(std::chrono::seconds(seconds)) : kDefaultBound;
        s_instance = this;
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start(100);
    }
    ~ModalGuard() override { s_instance = nullptr; }

    static ModalGuard *instance() { return s_instance; }

    std::chrono::milliseconds bound() const { return m_bound; }
    void setBound(std::chrono::milliseconds bound) { m_bound = bound; }

    // The boxes closed so far.
    int closed() const { return m_closed; }

private:
    void look()
    {
        QHash<QWidget *, Seen> still;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !w->isModal())
                continue;
            Seen seen = m_seen.value(w);
            if (!seen.window) {
                seen.window = w;
                seen.since.start();
            }
            still.insert(w, seen);
        }
        m_seen = still;
        for (auto it = m_seen.begin(); it != m_seen.end(); ++it) {
            if (!it->window || it->since.elapsed() < m_bound.count())
                continue;
            QPointer<QWidget> box = it->window;
            it->since.start(); // once per bound, should it refuse to close
            fail(box);
            close(box);
            return; // closing ran events; look again at the next tick
        }
    }

    static void fail(QWidget *box)
    {
        QString text;
        if (auto *message = qobject_cast<QMessageBox *>(box))
            text = message->text();
        ADD_FAILURE() << "a modal window no step of the test answered was closed after the guard's time: "
                      << box->metaObject()->className() << " \"" << box->windowTitle().toStdString() << "\" "
                      << text.toStdString();
    }

    void close(const QPointer<QWidget> &box)
    {
        ++m_closed;
        // A message box without an escape button refuses close(); done()
        // ends any dialog's exec().
        if (auto *dialog = qobject_cast<QDialog *>(box.data()))
            dialog->done(QDialog::Rejected);
        else
            box->close();
        if (box && box->isVisible())
            box->hide();
    }

    struct Seen {
        QPointer<QWidget> window;
        QElapsedTimer since;
    };

    QHash<QWidget *, Seen> m_seen;
    QTimer m_timer;
    std::chrono::milliseconds m_bound;
    int m_closed = 0;
    static inline ModalGuard *s_instance = nullptr;
};

// A shorter (or longer) guard time for one scope.
class ModalGuardBound
{
public:
    explicit ModalGuardBound(std::chrono::milliseconds bound)
        : m_previous(ModalGuard::instance() ? ModalGuard::instance()->bound() : bound)
    {
        if (ModalGuard::instance())
            ModalGuard::instance()->setBound(bound);
    }
    ~ModalGuardBound()
    {
        if (ModalGuard::instance())
            ModalGuard::instance()->setBound(m_previous);
    }
    ModalGuardBound(const ModalGuardBound &) = delete;
    ModalGuardBound &operator=(const ModalGuardBound &) = delete;

private:
    std::chrono::milliseconds m_previous;
};

} // namespace vt::test
