#pragma once

#include <QByteArray>
#include <QFile>

namespace vt::measure {

// The high-water mark of this process's resident memory, in KiB, since it
// was started: a child that was forked and not exec'd would count its
// parent's pages too.
inline long PeakKbOfThisProcess()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

} // namespace vt::measure
