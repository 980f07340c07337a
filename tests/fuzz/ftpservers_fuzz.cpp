// The FTP server entries of "check.ini", sealed passwords included.
#include "common/inifile.h"
#include "common/secretprotector.h"
#include "sitecheck/engine/ftpinfo.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// Loads server entries from the input and stores them into a second, empty IniFile, so the key
// check sees only what Store wrote, not clear passwords the input itself held.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Static, so all runs in one process share one folder and key path.
    static QTemporaryDir dir;
    static vt::SecretProtector protector(dir.filePath(QStringLiteral("secret.key")));
    vt::IniFile ini;
    ini.loadFromText(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    vt::TServers servers;
    servers.Load(ini, protector);
    if (servers.FTPServers.Count() > 1000)
        __builtin_trap();
    vt::IniFile out;
    QString error;
    if (!servers.Store(out, protector, error))
        return 0;
    // Reached only when Store reports success; a refused store ends the run without a finding.
    for (const QString &key : out.keys(vt::kFtpServersSection)) {
        if (key.endsWith(QStringLiteral(".PassWord"), Qt::CaseInsensitive))
            __builtin_trap(); // a password is never written in the clear
    }
    return 0;
}
