/*
 * Converts between the bytes of a list file and service names, dropping blank lines and stray
 * marks on reading and replacing the file as a whole on writing.
 */
#include "submission/engine/servicelistfile.h"

#include "common/regularfile.h"
#include "common/safefile.h"
#include "common/textcodec.h"

#include <QFile>

namespace vt {

QStringList ParseServiceList(const QByteArray &bytes)
{
    QStringList names;
    const QString text = decodeText(bytes);
    // Splitting at the line feed alone also handles CR LF files, because trimming removes the
    // carriage return left at the end.
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        // A name never holds a NUL or a byte-order mark; a stray one (files
        // joined together) is noise.
        QString name = line.trimmed().toString();
        name.remove(QChar(0));
        name.remove(QChar(0xFEFF));
        // Removing a mark can expose a space that stood behind it, so the name is trimmed a second
        // time.
        name = name.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    // Order and duplicates are kept as they stand in the file.
    return names;
}

bool ReadServiceListFile(const QString &path, QStringList *names, QString *why)
{
    QByteArray bytes;
    QString error;
    const FileReadResult result = readRegularFile(path, kMaxServiceListBytes, bytes, &error);
    if (result != FileReadResult::Ok) {
        if (why)
            *why = fileReadReason(result, kMaxServiceListBytes, error);
        return false;
    }
    *names = ParseServiceList(bytes);
    return true;
}

bool WriteServiceListFile(const QString &path, const QStringList &names, QString *error)
{
    QByteArray bytes;
    for (const QString &name : names)
        bytes += name.toUtf8() + '\n';
    return WriteFileAtomically(path, bytes, error);
}

} // namespace vt
