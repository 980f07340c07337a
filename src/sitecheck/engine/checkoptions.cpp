/*
 * Loads and saves the checkers' settings in one section of an ini file. Reading falls back on the
 * defaults in TCheckerOptions and bounds what it finds; writing stores values under the same keys.
 * Lists go through ReadIniList and WriteIniList, which keep a count beside numbered items.
 */
#include "sitecheck/engine/checkoptions.h"

#include "common/inifile.h"

#include <algorithm>

namespace vt {

QString LinkTagBoxName(int Tag)
{
    // The order must follow TLinkTag, because callers use one number for both the name and the tag
    // bit.
    static const char *names[kLinkTagCount] = {"ckbA",     "ckbApplet", "ckbArea", "ckbBody",
                                               "ckbFrame", "ckbIFrame", "ckbInput", "ckbLink",
                                               "ckbTable", "ckbTD",     "ckbTH",   "ckbImg"};
    return Tag >= 0 && Tag < kLinkTagCount ? QString::fromLatin1(names[Tag]) : QString();
}

QStringList ReadIniList(const IniFile &Ini, const QString &Section, const QString &Name, const QStringList &Default,
                        int MaxItems)
{
    const QString countKey = Name + QStringLiteral(".Count");
    // A stored count of 0 yields an empty list; only a missing count yields the default.
    if (!Ini.valueExists(Section, countKey))
        return Default;
    const int count = std::clamp(Ini.readInteger(Section, countKey, 0), 0, MaxItems);
    QStringList items;
    for (int i = 0; i < count; ++i) {
        const QString item = Ini.readString(Section, Name + QStringLiteral(".Item%1").arg(i)).trimmed();
        // Blank items are dropped, so the list can be shorter than the count.
        if (!item.isEmpty())
            items.append(item.left(256));
    }
    return items;
}

void WriteIniList(IniFile &Ini, const QString &Section, const QString &Name, const QStringList &Items)
{
    // The old count is read before it is overwritten: going from 5 items to 3 deletes Item3 and
    // Item4. The clamp bounds the loop if the stored count is huge.
    const int old = Ini.readInteger(Section, Name + QStringLiteral(".Count"), 0);
    for (int i = int(Items.size()); i < std::clamp(old, 0, 1000); ++i)
        Ini.deleteKey(Section, Name + QStringLiteral(".Item%1").arg(i));
    Ini.writeInteger(Section, Name + QStringLiteral(".Count"), int(Items.size()));
    for (int i = 0; i < Items.size(); ++i)
        Ini.writeString(Section, Name + QStringLiteral(".Item%1").arg(i), Items[i]);
}

TCheckerOptions ReadCheckerOptions(const IniFile &Ini, const QString &Section)
{
    TCheckerOptions o;
    // Bits are only added below, so the default of all tags has to be cleared first; a missing key
    // counts as checked.
    o.Tags = 0;
    for (int t = 0; t < kLinkTagCount; ++t)
        if (Ini.readBool(Section, LinkTagBoxName(t) + QStringLiteral(".Checked"), true))
            o.Tags |= LinkTagBit(TLinkTag(t));
    o.Threads = std::clamp(Ini.readInteger(Section, QStringLiteral("seThreads.Value"), o.Threads), 1, 100);
    o.SkipLinks = ReadIniList(Ini, Section, QStringLiteral("lbSkipLinks.Items"), o.SkipLinks);
    o.Speeds = ReadIniList(Ini, Section, QStringLiteral("lbSpeeds.Items"), o.Speeds, 32);
    o.EmbeddedTags = ReadIniList(Ini, Section, QStringLiteral("lbTags.Items"), o.EmbeddedTags);
    o.Extensions = ReadIniList(Ini, Section, QStringLiteral("lbExt.Items"), o.Extensions);
    return o;
}

void WriteCheckerOptions(IniFile &Ini, const QString &Section, const TCheckerOptions &Options, bool LoadTime)
{
    for (int t = 0; t < kLinkTagCount; ++t)
        Ini.writeBool(Section, LinkTagBoxName(t) + QStringLiteral(".Checked"), Options.Tags & LinkTagBit(TLinkTag(t)));
    Ini.writeInteger(Section, QStringLiteral("seThreads.Value"), Options.Threads);
    WriteIniList(Ini, Section, QStringLiteral("lbSkipLinks.Items"), Options.SkipLinks);
    // The remaining lists are written for the load-time checker only.
    if (!LoadTime)
        return;
    WriteIniList(Ini, Section, QStringLiteral("lbSpeeds.Items"), Options.Speeds);
    WriteIniList(Ini, Section, QStringLiteral("lbTags.Items"), Options.EmbeddedTags);
    WriteIniList(Ini, Section, QStringLiteral("lbExt.Items"), Options.Extensions);
}

} // namespace vt
