// The system proxy's readers: a proxy value from the environment, gsettings
// or kioslaverc, and a helper program's answer.
#include "shell/engine/systemproxy.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const vt::TSystemProxy proxy = vt::ParseProxyValue(QString::fromUtf8(bytes));
    if (proxy.status == vt::TSystemProxy::Found && proxy.host.isEmpty())
        __builtin_trap();
    if (!proxy.port.isEmpty()) {
        bool ok = false;
        const int port = proxy.port.toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            __builtin_trap();
    }
    QString value;
    vt::CleanProgramOutput(bytes, &value);
    return 0;
}
