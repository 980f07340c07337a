/*
 * Turns outside text into path components and creates the two-level folder for replies or reports.
 * GetReportFolder passes the name through SafeFileComponent, so that it cannot add separators or
 * climb to the parent folder. It then has makeFolder create the root, the outer and the inner
 * folder in turn, so a failure names the level at which it stopped.
 */
#include "submission/engine/reportfolder.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace vt {

namespace {

constexpr qsizetype kMaxComponentBytes = 200;

bool makeFolder(const QString &path, QString *failedPath, int *failedErrno)
{
    // Otherwise an error left by earlier calls could be reported as the reason.
    errno = 0;
    if (QFileInfo(path).isDir() || QDir().mkpath(path))
        return true;
    // The last mkdir's error: no permission, no space, or something other
    // than a folder in the way (which mkdir calls existing).
    if (failedErrno)
        *failedErrno = errno == EEXIST ? ENOTDIR : errno;
    if (failedPath)
        *failedPath = path;
    return false;
}

QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString cutToBytes(const QString &text, qsizetype maxBytes)
{
    QString result = text;
    // Counts bytes, not characters: 101 umlauts take 202 bytes, so one is dropped to reach 200. A
    // surrogate pair is removed whole, since half of it is not valid text.
    while (result.toUtf8().size() > maxBytes)
        result.chop(result.size() > 1 && result.at(result.size() - 1).isLowSurrogate() ? 2 : 1);
    return result;
}

} // namespace

QString StripInvalidFileChars(const QString &name)
{
    QString result = name;
    result.removeIf([](QChar c) { return QStringLiteral("\\/:*?\"<>|").contains(c); });
    return result;
}

QString SafeFileComponent(const QString &name, const QString &fallback)
{
    QString result = StripInvalidFileChars(name);
    result.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    if (result.toUtf8().size() > kMaxComponentBytes) {
        const qsizetype dot = result.lastIndexOf(QLatin1Char('.'));
        // Up to 10 characters including the dot count as an extension; a leading dot does not
        // start one. For 250 letters plus ".html" the stem is cut to 195 bytes, which makes 200 in
        // all.
        const QString extension = dot > 0 && result.size() - dot <= 10 ? result.mid(dot) : QString();
        result = cutToBytes(result.left(result.size() - extension.size()), kMaxComponentBytes - extension.toUtf8().size())
            + extension;
    }
    // Tested after the stripping, because a name such as "*.." only then becomes "..".
    if (result.trimmed().isEmpty() || result == QLatin1String(".") || result == QLatin1String(".."))
        return fallback;
    return result;
}

QString DateStamp(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

bool GetReportFolder(const QString &Root, int DirType, const QString &Name, const QDate &Date, QString &Folder,
                     QString *FailedPath, int *FailedErrno)
{
    Folder.clear();
    if (FailedPath)
        FailedPath->clear();
    if (FailedErrno)
        *FailedErrno = 0;
    // Also refuses the -1 that TsxPostIt::setDirType keeps for an unknown value, before any folder
    // is made.
    if (Root.trimmed().isEmpty() || (DirType != 0 && DirType != 1))
        return false;
    const QString root = withSlash(QDir::fromNativeSeparators(Root));
    if (!makeFolder(root, FailedPath, FailedErrno))
        return false;
    const QString untitled = QStringLiteral("Unbenannt");
    const QString namePart = Name.trimmed().isEmpty() ? untitled : SafeFileComponent(Name, untitled);
    const QString first = DirType == 0 ? DateStamp(Date) : namePart;
    const QString second = DirType == 0 ? namePart : DateStamp(Date);
    const QString middle = root + first + QLatin1Char('/');
    const QString folder = middle + second + QLatin1Char('/');
    if (!makeFolder(middle, FailedPath, FailedErrno) || !makeFolder(folder, FailedPath, FailedErrno))
        return false;
    Folder = folder;
    return true;
}

} // namespace vt
