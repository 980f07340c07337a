#pragma once

// Files as tests need them: written and read whole, files of the kinds a
// reader must refuse without reading them, and text as Windows editors save it.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vt::test {

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A regular file with those bytes, a FIFO that no one writes to (a blocking
// open for reading would wait forever), a link to such a FIFO beside it (named
// after the file, ending ".fifo"), or a link to "/dev/zero" (which never
// ends). LinkToZero is for readers alone: no test may aim a save at a link to
// a device of the machine; a save that follows a link to what is not a
// regular file is tried with LinkToFifo.
enum class FileKind { Regular, Fifo, LinkToFifo, LinkToZero };

inline void makeFile(const QString &path, FileKind kind, const QByteArray &bytes = {})
{
    switch (kind) {
    case FileKind::Regular:
        writeFile(path, bytes);
        break;
    case FileKind::Fifo:
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
        break;
    case FileKind::LinkToFifo: {
        const QString fifo = path + QStringLiteral(".fifo");
        if (!QFileInfo::exists(fifo)) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << fifo.toStdString();
        }
        ASSERT_TRUE(QFile::link(fifo, path)) << path.toStdString();
        break;
    }
    case FileKind::LinkToZero:
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)) << path.toStdString();
        break;
    }
}

// Text in UTF-16 (little endian unless asked otherwise), with or without the
// byte-order mark.
inline QByteArray utf16(const QString &text, bool mark = true, bool bigEndian = false)
{
    QByteArray out = mark ? QByteArray(bigEndian ? "\xfe\xff" : "\xff\xfe") : QByteArray();
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xff);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

} // namespace vt::test
