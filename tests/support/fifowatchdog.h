#pragma once

// A FIFO for a reader that must refuse it. Should a reader still wait on it
// after a grace time, the watchdog opens the other end and closes it again:
// the reader gets an end of file and goes on, so a regression fails the test
// instead of hanging it.
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::test {

class FifoWatchdog
{
public:
    explicit FifoWatchdog(const QString &path, std::chrono::milliseconds grace = std::chrono::seconds(3))
        : m_path(QFile::encodeName(path))
    {
        EXPECT_EQ(::mkfifo(m_path.constData(), 0600), 0) << path.toStdString();
        m_thread = std::thread([this, grace] { watch(grace); });
    }
    ~FifoWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    FifoWatchdog(const FifoWatchdog &) = delete;
    FifoWatchdog &operator=(const FifoWatchdog &) = delete;

    // A reader was found waiting and had to be let go.
    bool released() const { return m_released; }

private:
    void watch(std::chrono::milliseconds grace)
    {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, grace, [this] { return m_stop; }))
            return;
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_stop; })) {
            // Succeeds only while someone holds the reading end.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_released = true;
                ::close(fd);
            }
        }
    }

    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

} // namespace vt::test
