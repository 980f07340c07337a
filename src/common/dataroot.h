#pragma once

#include <QString>
#include <QStringList>

namespace vt {

// The data root is the program folder of both programs: settings, the
// databases ("DATEN/", "DATEN/CUSTOM/"), reports and replies live below it.
// In this order it is:
//   1. the folder given with --data-dir DIR (or --data-dir=DIR),
//   2. the folder in the environment variable VELTRANE_HOME,
//   3. the executable's folder when it is writable and the program is not
//      installed with its shared files (a portable install),
//   4. the per-user data folder ".../veltrane/".
// The result is an absolute path ending in "/"; the folder is created.
// Empty, with *error set, when it cannot be created: the folder and why, in
// the interface language.
QString ResolveDataRoot(const QStringList &arguments, QString *error = nullptr);
// The folder ResolveDataRoot would take, as given; nothing is created.
QString ChosenDataRoot(const QStringList &arguments);
// The settings store a path as one line: a folder whose path holds a line
// break would be read back as another folder.
bool HoldsLineBreak(const QString &path);

// Copies what the program ships under the resource folder ":/seed" into the
// data root where it is missing; existing files are never replaced. An
// update install that a crash interrupted is completed or undone before
// (RecoverInterruptedInstall); when that fails nothing is seeded.
// Every file goes through the program's checked writer. Returns false when a
// file could not be written; *error then names the first such file and the
// writer's reason, in the language of the texts, and *missing lists every
// file not written (relative to the root).
bool SeedDataRoot(const QString &root, QString *error = nullptr, QStringList *missing = nullptr);

// The command-line arguments without "--data-dir DIR".
QStringList StripDataRootArguments(const QStringList &arguments);

} // namespace vt
