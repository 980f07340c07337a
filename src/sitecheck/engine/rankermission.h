#pragma once

// The Ranking Analyzer's job: domains, keywords, chosen engines and options,
// kept in mission files ("*.raf", the binary component stream of one
// TRankerMission). A mission file is outside input: only that class, only its
// known properties, bounded lists.

#include "common/regularfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace vt {

struct TMissionOptions {
    int SearchMatches = 30;
    int TimeOut = 50;
    bool WriteToFile = false;
    QString FileName;
};

struct TURLInfo {
    QString URL;
    QString UniqueText;
};

struct TRankerMission {
    static constexpr qsizetype MaxFileBytes = 4 * 1024 * 1024;
    static constexpr int MaxLines = 10000;

    TMissionOptions Options;
    QStringList Domains;
    QStringList Keywords;
    QStringList Engines;
    std::vector<TURLInfo> URLList;
    bool Modified = false; // not stored

    QByteArray ToStream() const;
    // False, with Error set and the mission untouched, for anything but a
    // well-formed TRankerMission within the caps.
    bool FromStream(const QByteArray &Data, QString *Error = nullptr);

    bool SaveToFile(const QString &FileName, QString *Error = nullptr) const; // atomic
    // A file that is refused unread (Read says why) or not a mission gives
    // false with Error set.
    bool LoadFromFile(const QString &FileName, QString *Error = nullptr, FileReadResult *Read = nullptr);
};

} // namespace vt
