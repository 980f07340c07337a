#pragma once

// Turning page addresses into folder and file names for saving and uploading
// shrunk pages. Every piece of an address is decoded and then either taken as
// one safe name, dropped ("", ".", "..") or refused (a separator or a control
// character after decoding), so no address can reach outside the folder the
// user chose, locally or on the server.

#include <QString>
#include <QStringList>

namespace vt {

struct TPagePath {
    QStringList Folders; // safe components, relative to the root's folder
    QString FileName;    // safe component; empty for a folder address ("…/")
    QString Error;       // non-empty: the address is refused
    bool ok() const { return Error.isEmpty(); }
};

// The root's folder: everything up to and including its last "/" after the
// host ("http://h/a/b.htm" gives "http://h/a/", "http://h" gives "http://h/").
QString RootFolder(const QString &Root);

// The page's place relative to the root's folder, so sub-folders are kept and
// pages of equal names in different folders stay apart. A page outside the
// root's folder keeps its whole path below its host, the host as first folder.
TPagePath PagePath(const QString &Root, const QString &PageName);

// Splits a user's relative folder setting ("min", "out/min") into safe components.
TPagePath SplitFolder(const QString &Folder);

// One decoded component: true with Out set (empty when it is to be dropped),
// false with Error when it must be refused.
bool SafeComponent(const QString &Raw, QString &Out, QString &Error);

// A file name the user typed is the name as typed: a "%" in it is a
// character, never an escape. False for a name the server would take as
// something else: empty, ".", "..", a separator or a control character.
bool IsTypedFileName(const QString &Name);

// Folder/Folders.../FileName, only when it stays below Folder (symlinks
// followed for the parts that exist); false with Error otherwise.
bool LocalTarget(const QString &Folder, const QStringList &Folders, const QString &FileName, QString &Target,
                 QString &Error);

} // namespace vt
