#include "common/dataroot.h"

#include "common/format.h"
#include "common/installjournal.h"
#include "common/safefile.h"
#include "common/stringtable.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <filesystem>

namespace vt {

namespace {

const QString kOption = QStringLiteral("--data-dir");

QString optionValue(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == kOption && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (a.startsWith(kOption + QLatin1Char('=')))
            return a.mid(kOption.size() + 1);
    }
    return {};
}

QString withSlash(const QString &path)
{
    QString p = QDir::fromNativeSeparators(QDir(path).absolutePath());
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

// A program installed with its shared files beside it (<prefix>/bin and
// <prefix>/share/veltrane) is never portable, even where the user (root, for
// one) may write into its folder.
bool isPortable(const QString &folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || !info.isWritable())
        return false;
    return !QFileInfo(folder + QStringLiteral("/../share/veltrane")).isDir();
}

} // namespace

QStringList StripDataRootArguments(const QStringList &arguments)
{
    QStringList out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == kOption) {
            ++i;
            continue;
        }
        if (a.startsWith(kOption + QLatin1Char('=')))
            continue;
        out << a;
    }
    return out;
}

QString ChosenDataRoot(const QStringList &arguments)
{
    QString root = optionValue(arguments);
    if (root.isEmpty())
        root = qEnvironmentVariable("VELTRANE_HOME");
    if (root.isEmpty()) {
        const QString exeFolder = QCoreApplication::applicationDirPath();
        if (isPortable(exeFolder))
            root = exeFolder;
        else
            root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/veltrane");
    }
    return root;
}

bool HoldsLineBreak(const QString &path)
{
    return path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'));
}

QString ResolveDataRoot(const QStringList &arguments, QString *error)
{
    const QString root = ChosenDataRoot(arguments);
    std::error_code failure;
    std::filesystem::create_directories(QFile::encodeName(root).toStdString(), failure);
    if (failure) {
        // Said in the interface language, with what stands in the way.
        const StringTable texts(QStringLiteral("splash"));
        const QString why = failure.value() == ENOTDIR ? texts.text(QStringLiteral("DataRootFileInWay"))
                                                       : SaveFailureReason(failure.value());
        if (error)
            *error = Format(texts.text(QStringLiteral("DataRootNotMade")), QDir::toNativeSeparators(root), why);
        return {};
    }
    return withSlash(root);
}

bool SeedDataRoot(const QString &root, QString *error, QStringList *missing)
{
    // An update install a crash cut short is completed or undone first: a
    // database it had moved aside must come back, not be seeded anew. When
    // it cannot be, nothing is seeded over the files it names.
    if (!RecoverInterruptedInstall(root, error))
        return false;
    const QString base = QStringLiteral(":/seed");
    QDirIterator it(base, QDir::Files, QDirIterator::Subdirectories);
    bool ok = true;
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = source.mid(base.size() + 1);
        const QString target = root + relative;
        if (QFileInfo::exists(target))
            continue;
        // A failed folder fails the write below, which says why.
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (QFileInfo(target).isSymLink())
            QFile::remove(target); // a dangling link: the copy goes here, not where it points
        QFile resource(source);
        QString why;
        if (!resource.open(QIODevice::ReadOnly) || !WriteFileAtomically(target, resource.readAll(), &why)) {
            if (ok && error)
                *error = why.isEmpty() ? QDir::toNativeSeparators(source) : why;
            if (missing)
                missing->append(relative);
            ok = false;
        }
    }
    return ok;
}

} // namespace vt
