// Page addresses turned into folder and file names for saving and uploading.
#include "sitecheck/engine/shrinkpaths.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// True for a name that cannot stand as one path component: empty, a dot entry that would stay in
// or climb out of the folder, or one holding a slash, backslash or control character.
bool unsafe(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return true;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // Text before the first newline is the root, the rest the page: "a\nb" gives root "a" and page
    // "b". Without a newline the whole input is the page under a fixed root.
    const qsizetype split = text.indexOf(QLatin1Char('\n'));
    const QString root = split < 0 ? QStringLiteral("http://example.test/") : text.left(split);
    const vt::TPagePath path = vt::PagePath(root, split < 0 ? text : text.mid(split + 1));
    if (!path.ok())
        return 0;
    for (const QString &folder : path.Folders) {
        if (unsafe(folder))
            __builtin_trap();
    }
    // An empty file name is let through here, although unsafe() counts it as bad.
    if (!path.FileName.isEmpty() && unsafe(path.FileName))
        __builtin_trap();
    QString target, error;
    // The added slash matters: with a folder /tmp/x, the target /tmp/xy/f would pass a bare prefix
    // test.
    if (!path.FileName.isEmpty() && vt::LocalTarget(dir.path(), path.Folders, path.FileName, target, error)
        && !target.startsWith(dir.path() + QLatin1Char('/')))
        __builtin_trap();
    return 0;
}
