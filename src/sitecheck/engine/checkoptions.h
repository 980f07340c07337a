#pragma once

#include "sitecheck/engine/linkchecker.h"

#include <QStringList>

namespace vt {

class IniFile;

// The stored options of the link checker ("CheckerOptions") and the
// load-time checker ("LoadTimeOptions") in "check.ini". Values read back are
// checked: thread counts are clamped to 1 ... 100 and lists are bounded.
struct TCheckerOptions {
    TLinkTags Tags = kAllLinkTags;
    QStringList SkipLinks{QStringLiteral("javascript"), QStringLiteral("mailto")};
    int Threads = 15;
    QStringList Speeds{QStringLiteral("14400"), QStringLiteral("28800"), QStringLiteral("33600"),
                       QStringLiteral("57600"), QStringLiteral("115200")};
    QStringList EmbeddedTags{QStringLiteral("APPLET"), QStringLiteral("BODY"), QStringLiteral("FRAME"),
                             QStringLiteral("IFRAME"), QStringLiteral("INPUT"), QStringLiteral("TABLE"),
                             QStringLiteral("TD"), QStringLiteral("TH"), QStringLiteral("IMG")};
    QStringList Extensions{QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("asp"),
                           QStringLiteral("shtml")};
};

inline const QString kCheckerOptionsSection = QStringLiteral("CheckerOptions");
inline const QString kLoadTimeOptionsSection = QStringLiteral("LoadTimeOptions");

// The check box of a link tag: "ckb" + its name as the window names it.
QString LinkTagBoxName(int Tag);

TCheckerOptions ReadCheckerOptions(const IniFile &Ini, const QString &Section);
void WriteCheckerOptions(IniFile &Ini, const QString &Section, const TCheckerOptions &Options, bool LoadTime);

// A list kept as "<name>.Count" and "<name>.Item<n>" keys; at most MaxItems.
QStringList ReadIniList(const IniFile &Ini, const QString &Section, const QString &Name, const QStringList &Default,
                        int MaxItems = 1000);
void WriteIniList(IniFile &Ini, const QString &Section, const QString &Name, const QStringList &Items);

} // namespace vt
