#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vt {

// The tip files of the tip of the day, one per interface language, in the
// program folder: "tips_en.txt", "tips_de.txt", "tips_fr.txt".
QString TipFileName(int language);

// A tip file: one tip per line, the first line is the tip shown. Showing the
// next tip moves the first line to the end; writing back writes every line's
// bytes as they were read (UTF-8 with or without BOM, or Windows-1252) with
// the file's own line ends, so rotating never changes a tip's text.
class TTipFile
{
public:
    // Far above any tip file; the file is held whole while the window shows.
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

    // Reads the file; false when it does not exist or is refused, with
    // *message (when given) set to what the user is told.
    bool Load(const QString &path, QString *message = nullptr);
    // The same from bytes already read.
    void Parse(const QByteArray &bytes);

    bool IsEmpty() const { return m_lines.isEmpty(); }
    // The tip shown: the first line, or "" for an empty file.
    QString Current() const;
    // Moves the first line to the end.
    void Next();
    // Writes the tips atomically to the file they were read from; false (and
    // the old file kept) when that fails, with *error naming the file and the
    // writer's reason.
    bool Save(QString *error = nullptr) const;
    QByteArray ToBytes() const;

    QStringList Tips() const;

private:
    QString decode(const QByteArray &line) const;

    QString m_path;
    QList<QByteArray> m_lines; // without their line ends
    bool m_bom = false;
    bool m_utf8 = true;
    QByteArray m_lineEnd = "\n";
};

} // namespace vt
