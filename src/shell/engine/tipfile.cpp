/*
 * Keeps a tip file as raw lines in a queue whose front is the tip shown. Parse notes the byte
 * order mark, encoding and line end once for the whole file, and ToBytes puts them back around the
 * unchanged lines. Decoding happens only when text is asked for, so Load, Next and Save rotate the
 * file without converting it.
 */
#include "shell/engine/tipfile.h"

#include "common/regularfile.h"
#include "common/safefile.h"
#include "common/stringtable.h"
#include "common/textcodec.h"

#include <QFile>

namespace vt {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

// Blank lines hold no tip; byte order marks count as blank, as they show nothing.
bool isBlank(QByteArray line)
{
    // Trims again after each mark removed, so a line of blanks and several marks in any mix still
    // counts as blank.
    for (line = line.trimmed(); line.startsWith(kBom); line = line.mid(kBom.size()).trimmed()) {
    }
    return line.isEmpty();
}

} // namespace

QString TipFileName(int language)
{
    switch (language) {
    case LangGerman:
        return QStringLiteral("tips_de.txt");
    case LangFrench:
        return QStringLiteral("tips_fr.txt");
    default:
        return QStringLiteral("tips_en.txt");
    }
}

bool TTipFile::Load(const QString &path, QString *message)
{
    m_path = path;
    // Cleared before reading, so a failed load leaves no tips of an earlier file.
    m_lines.clear();
    QByteArray bytes;
    QString why;
    const FileReadResult read = readRegularFile(path, kMaxBytes, bytes, &why);
    if (read != FileReadResult::Ok) {
        if (message)
            *message = fileReadMessage(read, path, kMaxBytes, why);
        return false;
    }
    Parse(bytes);
    return true;
}

void TTipFile::Parse(const QByteArray &bytes)
{
    QByteArray body = bytes;
    m_bom = body.startsWith(kBom);
    if (m_bom)
        body.remove(0, kBom.size());
    // Decided for the file as a whole: one invalid sequence makes every line decode as
    // Windows-1252.
    m_utf8 = isValidUtf8(body);
    // A single CRLF is enough for all lines to be written with CRLF.
    m_lineEnd = body.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    m_lines.clear();
    const QList<QByteArray> lines = body.split('\n');
    for (QByteArray line : lines) {
        // Stray carriage returns at a line's end show nothing; dropping them
        // all keeps the file's line ends one kind.
        while (line.endsWith('\r'))
            line.chop(1);
        if (!isBlank(line))
            m_lines << line;
    }
}

QString TTipFile::decode(const QByteArray &line) const
{
    return m_utf8 ? QString::fromUtf8(line) : fromWindows1252(line);
}

QString TTipFile::Current() const
{
    return m_lines.isEmpty() ? QString() : decode(m_lines.first());
}

QStringList TTipFile::Tips() const
{
    QStringList tips;
    for (const QByteArray &line : m_lines)
        tips << decode(line);
    return tips;
}

void TTipFile::Next()
{
    // takeFirst needs a non-empty list, and a single tip has nothing to rotate with.
    if (m_lines.size() > 1)
        m_lines.append(m_lines.takeFirst());
}

QByteArray TTipFile::ToBytes() const
{
    QByteArray out = m_bom ? kBom : QByteArray();
    // The last line gets a line end too, even if the file had none there, so after a rotation no
    // two tips run together.
    for (const QByteArray &line : m_lines)
        out += line + m_lineEnd;
    return out;
}

bool TTipFile::Save(QString *error) const
{
    // Only a file that was read is written back.
    if (m_path.isEmpty())
        return false;
    return WriteFileAtomically(m_path, ToBytes(), error);
}

} // namespace vt
