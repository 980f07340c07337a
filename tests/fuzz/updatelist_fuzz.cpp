// The update list as the server sends it (ciphered lines), the file paths it
// names, and the archives it points to.
#include "shell/engine/updateinstall.h"
#include "shell/engine/updatelist.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    vt::InstalledVersions installed;
    installed.database = QStringLiteral("3.0.0.0");
    installed.distributor = QStringLiteral("VELTRANE");
    installed.knownDistributors = {QStringLiteral("VELTRANE")};
    installed.languageWord = QStringLiteral("ENGLISCH");
    const QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    vt::EvaluateUpdateList(lines, installed);
    for (const QString &line : lines) {
        vt::tinfodateifelder fields;
        vt::ParseUpdateLine(line, fields);
        vt::UpdateFileUrl(QStringLiteral("http://127.0.0.1/v/"), line);
    }
    vt::VerifyUpdateListSignature(bytes, bytes.left(64), QStringLiteral("00").repeated(32));

    // The same bytes as an archive: nothing may land outside the target.
    QTemporaryFile archive;
    QTemporaryDir target;
    if (archive.open() && archive.write(bytes) == bytes.size() && archive.flush()) {
        vt::ExtractLimits limits;
        limits.maxEntries = 64;
        limits.maxBytes = 1 << 20;
        vt::ExtractArchiveSecurely(archive.handle(), target.path(), nullptr, limits);
    }
    return 0;
}
