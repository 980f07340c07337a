#pragma once

// Types as a user does: one key at a time into whatever has the focus, a few
// milliseconds apart, with the event loop running in between (so that what a
// key sets off happens before the next key comes). A window that pops up
// meanwhile gets the keys if it takes the focus; its title is recorded, and
// it is closed once every key is typed, so the typing always comes to an end.
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace vt::test {

class Typist
{
public:
    Typist()
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Step(); });
    }

    void Type(const QString &text)
    {
        for (const QChar c : text)
            m_keys.append({0, c});
    }
    void Press(int key) { m_keys.append({key, QChar()}); }

    // Types what is queued; false when it did not end in time.
    bool Finish(int timeoutMs = 20000)
    {
        m_timer.start(5);
        const bool done = QTest::qWaitFor([this] { return m_keys.isEmpty() && !QApplication::activeModalWidget(); },
                                          timeoutMs);
        m_timer.stop();
        settle(); // what the last key set off
        return done;
    }

    // The titles of the windows that popped up while typing.
    QStringList Popups;

private:
    // Runs what the keys have set off so far: the events they posted and the
    // calls they queued, and what those queued in turn, a few rounds deep.
    static void settle()
    {
        for (int round = 0; round < 3; ++round) {
            bool reached = false;
            QTimer::singleShot(0, [&reached] { reached = true; });
            QTest::qWaitFor([&reached] { return reached; });
        }
    }

    struct Key {
        int key;
        QChar text;
    };

    void Step()
    {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            if (modal != m_lastPopup)
                Popups << modal->windowTitle();
            m_lastPopup = modal;
            if (m_keys.isEmpty()) {
                modal->close();
                return;
            }
        }
        if (m_keys.isEmpty())
            return;
        QWidget *target = QApplication::focusWidget();
        if (!target)
            return;
        const Key key = m_keys.takeFirst();
        if (key.key)
            QTest::keyClick(target, Qt::Key(key.key));
        else
            QTest::keyClick(target, key.text.toLatin1());
    }

    QList<Key> m_keys;
    QTimer m_timer;
    QPointer<QWidget> m_lastPopup;
};

} // namespace vt::test
