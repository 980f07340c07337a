#pragma once

// Runs readers of a user's or the data folder's file on a FIFO and on a file
// above their cap, and expects each to refuse at once and say so.
#include "support/fifowatchdog.h"
#include "support/messagerecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace vt::test {

struct RefusedRead {
    const char *name;
    QString path;
    qint64 cap; // 0: only the kind is refused, there is no cap
    // Reads the file as the program does; returns what the user (or the
    // caller) is told, empty when the read was not refused.
    std::function<QString(const QString &path)> read;
    bool named; // what is told names the file
};

inline void expectRefusedAtOnce(const std::vector<RefusedRead> &readers, MessageRecorder &messages)
{
    for (const RefusedRead &r : readers) {
        for (const bool fifo : {true, false}) {
            if (!fifo && r.cap == 0)
                continue;
            SCOPED_TRACE(std::string(r.name) + (fifo ? ", FIFO" : ", over the cap"));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(r.path).path()));
            QFile::remove(r.path);
            messages.clear();
            std::optional<FifoWatchdog> watchdog;
            if (fifo) {
                watchdog.emplace(r.path);
            } else {
                // Sparse: one byte above the cap costs no disk.
                QFile file(r.path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << r.path.toStdString();
                ASSERT_TRUE(file.resize(r.cap + 1));
            }
            const QString told = r.read(r.path);
            if (watchdog)
                EXPECT_FALSE(watchdog->released()) << "the reader waited on the FIFO";
            EXPECT_FALSE(told.isEmpty());
            if (r.named)
                EXPECT_TRUE(told.contains(QDir::toNativeSeparators(r.path))) << told.toStdString();
            watchdog.reset();
            QFile::remove(r.path);
        }
    }
}

} // namespace vt::test
