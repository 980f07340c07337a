/*
 * Maps page addresses to folder and file names, and those names to a path below a chosen local
 * folder. PagePath strips the site's root, query and fragment from an address, and splitRelative
 * decodes and checks what is left, piece by piece. LocalTarget takes names that are already
 * decoded, checks them again and follows links on disk before it accepts the path. Problems come
 * back as translated texts in an Error, which has to be looked at before the other values are
 * used.
 */
#include "sitecheck/engine/shrinkpaths.h"

#include "common/chars.h"
#include "common/stringtable.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vt {

namespace {

qsizetype pathStart(const QString &url)
{
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return 0;
    if (url.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
        return 7;
    const qsizetype slash = url.indexOf(QLatin1Char('/'), scheme + 3);
    return slash < 0 ? url.size() : slash;
}

// The added slash keeps "/site2" from counting as inside "/site". A folder given without a closing
// slash is not under itself.
bool isUnder(const QString &path, const QString &folder)
{
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// Names given here are decoded already: a "%" in them is a character of the
// name, so they are only checked, never decoded again.
bool isSafeName(const QString &Name)
{
    return !Name.isEmpty() && Name != QLatin1String(".") && Name != QLatin1String("..") && IsSingleName(Name);
}

// The shrinker window shows these reasons inside its own messages.
QString reason(const char *Id)
{
    return StringTable(QStringLiteral("shrinker")).text(QString::fromLatin1(Id));
}

} // namespace

bool IsTypedFileName(const QString &Name)
{
    return isSafeName(Name);
}

bool SafeComponent(const QString &Raw, QString &Out, QString &Error)
{
    // Decoded before the check, so that a separator written as "%2F" is judged as the character it
    // stands for.
    Out = QString::fromUtf8(QByteArray::fromPercentEncoding(Raw.toUtf8()));
    if (!IsSingleName(Out)) {
        Error = reason("NameNotSingle").arg(Raw.simplified());
        Out.clear();
        return false;
    }
    // Success with an empty Out means the piece names no place of its own; splitRelative then
    // skips it as a folder or refuses it as a file name.
    if (Out == QLatin1String(".") || Out == QLatin1String(".."))
        Out.clear();
    return true;
}

QString RootFolder(const QString &Root)
{
    const qsizetype start = pathStart(Root);
    const qsizetype slash = Root.lastIndexOf(QLatin1Char('/'));
    if (slash < start)
        return Root + QLatin1Char('/');
    return Root.left(slash + 1);
}

// Dot pieces are dropped, not resolved: "a/../b.htm" gives folder "a" and file "b.htm". A path
// ending in a slash leaves FileName empty without an error. On an error, the folders gathered so
// far remain in the result.
static TPagePath splitRelative(const QString &Relative, bool HasFileName)
{
    TPagePath path;
    QStringList parts = Relative.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    const QString last = HasFileName ? parts.takeLast() : QString();
    for (const QString &raw : parts) {
        QString name;
        if (!SafeComponent(raw, name, path.Error))
            return path;
        if (!name.isEmpty())
            path.Folders << name;
    }
    if (!HasFileName)
        return path;
    if (!SafeComponent(last, path.FileName, path.Error))
        return path;
    if (path.FileName.isEmpty() && !last.isEmpty()) // "." or ".." is no file name
        path.Error = reason("NotAFileName").arg(last);
    return path;
}

TPagePath PagePath(const QString &Root, const QString &PageName)
{
    const QString folder = RootFolder(Root);
    QString relative;
    if (!folder.isEmpty() && PageName.startsWith(folder, Qt::CaseInsensitive)) {
        relative = PageName.mid(folder.size());
    } else {
        const qsizetype scheme = PageName.indexOf(QLatin1String("://"));
        relative = scheme < 0 ? PageName : PageName.mid(scheme + 3);
    }
    // Cut while the text is still encoded, so a "%3F" inside a name is not mistaken for the start
    // of a query.
    const qsizetype end = relative.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (end >= 0) // a query or fragment is no part of the file's place
        relative.truncate(end);
    return splitRelative(relative, true);
}

TPagePath SplitFolder(const QString &Folder)
{
    return splitRelative(Folder, false);
}

// Target is set only on success, and no folder is created here.
bool LocalTarget(const QString &Folder, const QStringList &Folders, const QString &FileName, QString &Target,
                 QString &Error)
{
    const QString base = QDir::cleanPath(QDir(Folder).absolutePath());
    if (!isSafeName(FileName)) {
        Error = reason("UnsafeFileName").arg(FileName.simplified());
        return false;
    }
    QString path = base;
    for (const QString &folder : Folders) {
        if (!isSafeName(folder)) {
            Error = reason("UnsafeFolderName").arg(folder.simplified());
            return false;
        }
        path += QLatin1Char('/') + folder;
    }
    path += QLatin1Char('/') + FileName;
    // A link inside the folder must not lead out of it.
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    // Missing folders have no canonical path, so the search climbs to the nearest one that exists
    // and stops at base at the latest. For "/out/a/b/f.htm" with only "/out/a" present, "/out/a"
    // is examined; if it links to "/other", the path is refused.
    QString existing = QFileInfo(path).absolutePath();
    while (!QFileInfo::exists(existing) && isUnder(existing, base))
        existing = QFileInfo(existing).absolutePath();
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    // Equality is tested separately because isUnder does not count the base folder itself as
    // inside.
    if (!canonicalBase.isEmpty() && canonical != canonicalBase && !isUnder(canonical, canonicalBase)) {
        Error = reason("OutsideFolder").arg(path, base);
        return false;
    }
    Target = path;
    return true;
}

} // namespace vt
