#pragma once

#include "sitecheck/engine/stringpool.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QIODevice;

namespace vt {

// Everything known about one checked URL; also the record of the link and
// load-time checkers' result files. A check holds one per URL: the small
// fields share their words.
struct TWebFileInfo {
    bool Available = false;
    bool Redirected = false;
    int ErrorCode = 0; // HTTP status or network error number
    qint64 Size = 0;   // bytes
    QString URL;
    QString FileType; // the content type, or "skip type" / "skip external"
    QString Title;
    QDateTime FileDate; // invalid: no date
    QString Server;
    QString Status; // the text of the status column
    QString ErrorText;
    int LinksIn = 0;   // links that lead here
    int LinksOut = 0;  // links found on the page
    TAddressList LinksFrom; // pages that link here, one entry per link
    TAddressList LinksOn;   // links found on the page
    QByteArray PageText;   // the page's source when it was read (not stored)
};

using TWebFileInfos = std::vector<std::unique_ptr<TWebFileInfo>>;

// The result files ("*.lcf", "*.ltc"): the records one after another in the
// binary component stream, each a component of class TWebFileInfo. Both
// directions go record by record, so a file never has to fit in memory.
// Writing stops with false when Device refuses the data or when more than
// MaxBytes (-1: no limit) would be written (then *TooLarge is set).
bool WriteWebFileInfos(QIODevice &Device, const std::vector<const TWebFileInfo *> &Infos, qint64 MaxBytes = -1,
                       bool *TooLarge = nullptr);
QByteArray WriteWebFileInfos(const std::vector<const TWebFileInfo *> &Infos);
// Reads every record, ChunkBytes at a time; false (Infos untouched, *Error
// set) when the data is damaged or holds anything but TWebFileInfo records.
// The records share one copy of each text they repeat.
bool ReadWebFileInfos(QIODevice &Device, TWebFileInfos &Infos, QString *Error = nullptr,
                      qint64 ChunkBytes = 1 << 20);
bool ReadWebFileInfos(const QByteArray &Data, TWebFileInfos &Infos, QString *Error = nullptr);

} // namespace vt
