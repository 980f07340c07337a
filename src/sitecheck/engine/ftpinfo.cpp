/*
 * Moves a tree of FTP server entries between memory and flat INI keys, with the passwords sealed
 * on the way out. Each entry owns a further list of servers, so copying, reading, sealing and
 * writing all recurse through the tree. Loading fills the tree under one shared item budget and a
 * depth limit. Storing runs in two passes: sealing collects the passwords into a flat list, then
 * writing takes them from it, so both passes must visit the entries in the same order.
 */
#include "sitecheck/engine/ftpinfo.h"

#include "common/inifile.h"
#include "common/secretprotector.h"

#include <algorithm>

namespace vt {

namespace {

const QString Collection = QStringLiteral("Servers1.FTPServers");
// A damaged file must not make us build millions of entries: the limit holds
// for the whole tree, not per folder.
constexpr int MaxItems = 1000;
// The top list counts as depth 0, so lists are read at depths 0 to 4, five levels in all.
constexpr int MaxDepth = 4;

// Nesting shows in the key itself, because a child list uses its parent's "Servers" key as prefix:
// "Servers1.FTPServers.Item0.Servers.Item2.Port" is the port of the third entry inside the first.
QString itemKey(const QString &prefix, int index, const char *property)
{
    return QStringLiteral("%1.Item%2.%3").arg(prefix).arg(index).arg(QLatin1String(property));
}

} // namespace

TFtpServerInfo::TFtpServerInfo()
    : FServers(std::make_unique<TFtpServers>())
{
}

// The child list has to exist before the assignment, which dereferences FServers.
TFtpServerInfo::TFtpServerInfo(const TFtpServerInfo &Other)
    : FServers(std::make_unique<TFtpServers>())
{
    *this = Other;
}

TFtpServerInfo &TFtpServerInfo::operator=(const TFtpServerInfo &Other)
{
    // Without this check a self-assignment would clear the very children it is about to copy.
    if (this == &Other)
        return *this;
    ProfileName = Other.ProfileName;
    Comments = Other.Comments;
    Account = Other.Account;
    HostName = Other.HostName;
    Port = Other.Port;
    UserName = Other.UserName;
    PassWord = Other.PassWord;
    HostDirName = Other.HostDirName;
    Binary = Other.Binary;
    Passive = Other.Passive;
    IsFolder = Other.IsFolder;
    UnreadableSeal = Other.UnreadableSeal;
    // The children are copied by value into new entries, which brings this operator back for each
    // level; the two trees share no entries afterwards.
    FServers->Clear();
    for (int i = 0; i < Other.FServers->Count(); ++i)
        FServers->Add() = Other.FServers->Item(i);
    return *this;
}

TFtpServerInfo::~TFtpServerInfo() = default;

QString TFtpServerInfo::DisplayName() const
{
    return ProfileName.isEmpty() ? QStringLiteral("TFtpServerInfo") : ProfileName;
}

TFtpServerInfo &TFtpServers::Add()
{
    // Entries are allocated one by one, so a returned reference stays valid when the vector grows.
    // It ends when that entry is deleted or the list cleared.
    FItems.push_back(std::make_unique<TFtpServerInfo>());
    return *FItems.back();
}

void TFtpServers::Delete(int Index)
{
    if (Index >= 0 && Index < Count())
        FItems.erase(FItems.begin() + Index);
}

namespace {

void readPassword(const IniFile &ini, const QString &prefix, int i, TFtpServerInfo &s, SecretProtector &protector,
                  QString *warnings)
{
    const QString &sec = kFtpServersSection;
    const QString sealedKey = itemKey(prefix, i, "PassWordProtected");
    // The presence of the sealed key decides, not its content: once it exists, a clear-text key
    // beside it is ignored, even if the seal cannot be opened.
    if (ini.valueExists(sec, sealedKey)) {
        const QString sealed = ini.readString(sec, sealedKey);
        if (!protector.Unprotect(sealed, s.PassWord)) {
            s.UnreadableSeal = sealed;
            if (warnings)
                *warnings += QStringLiteral("%1: %2\n").arg(s.HostName, protector.ErrorText());
        }
        return;
    }
    // Written by an older version in the clear; sealed at the next save.
    s.PassWord = ini.readString(sec, itemKey(prefix, i, "PassWord"), s.PassWord);
}

void readCollection(const IniFile &ini, const QString &prefix, TFtpServers &servers, SecretProtector &protector,
                    QString *warnings, int depth, int &budget)
{
    const QString &sec = kFtpServersSection;
    // A negative count becomes 0 and a large one is cut to what is left of the budget. With 1000
    // left, a top list of 600 leaves 400; a folder inside it asking for 500 then gets 400, and
    // later folders get none. As count never exceeds budget, budget cannot fall below 0, which
    // keeps the clamp's bounds in order.
    const int count = std::clamp(ini.readInteger(sec, prefix + QStringLiteral(".Count"), 0), 0, budget);
    budget -= count;
    for (int i = 0; i < count; ++i) {
        TFtpServerInfo &s = servers.Add();
        // The fields' initial values serve as defaults, so a missing key leaves, for example, Port
        // at "21".
        auto str = [&](const char *name, const QString &def) { return ini.readString(sec, itemKey(prefix, i, name), def); };
        auto flag = [&](const char *name, bool def) { return ini.readBool(sec, itemKey(prefix, i, name), def); };
        s.ProfileName = str("ProfileName", s.ProfileName);
        s.Comments = str("Comments", s.Comments);
        s.Account = str("Account", s.Account);
        s.HostName = str("HostName", s.HostName);
        s.Port = str("Port", s.Port);
        s.UserName = str("UserName", s.UserName);
        s.HostDirName = str("HostDirName", s.HostDirName);
        s.Binary = flag("Binary", s.Binary);
        s.Passive = flag("Passive", s.Passive);
        s.IsFolder = flag("IsFolder", s.IsFolder);
        readPassword(ini, prefix, i, s, protector, warnings);
        if (depth < MaxDepth)
            readCollection(ini, itemKey(prefix, i, "Servers"), s.Servers(), protector, warnings, depth + 1, budget);
    }
}

// Seals every password first, in writing order, so that nothing is written
// when one cannot be sealed.
bool sealAll(const TFtpServers &servers, SecretProtector &protector, QStringList &sealed, QString &error)
{
    for (int i = 0; i < servers.Count(); ++i) {
        const TFtpServerInfo &s = servers.Item(i);
        // An unopened seal is carried over only while no password is set; a newly entered password
        // takes its place.
        if (s.PassWord.isEmpty() && !s.UnreadableSeal.isEmpty()) {
            sealed << s.UnreadableSeal;
        } else {
            const QString value = protector.Protect(s.PassWord);
            // An empty result counts as a failure only for a non-empty password, since an entry
            // may have no password at all.
            if (!s.PassWord.isEmpty() && value.isEmpty()) {
                error = protector.ErrorText();
                return false;
            }
            sealed << value;
        }
        // Children follow directly after their parent, and each entry adds exactly one string.
        // writeCollection relies on both.
        if (!sealAll(s.Servers(), protector, sealed, error))
            return false;
    }
    return true;
}

void writeCollection(IniFile &ini, const QString &prefix, const TFtpServers &servers, const QStringList &sealed,
                     qsizetype &next)
{
    const QString &sec = kFtpServersSection;
    ini.writeInteger(sec, prefix + QStringLiteral(".Count"), servers.Count());
    for (int i = 0; i < servers.Count(); ++i) {
        const TFtpServerInfo &s = servers.Item(i);
        auto str = [&](const char *name, const QString &value) { ini.writeString(sec, itemKey(prefix, i, name), value); };
        auto flag = [&](const char *name, bool value) { ini.writeBool(sec, itemKey(prefix, i, name), value); };
        str("ProfileName", s.ProfileName);
        str("Comments", s.Comments);
        str("Account", s.Account);
        str("HostName", s.HostName);
        str("Port", s.Port);
        str("UserName", s.UserName);
        // next is shared by all levels of the recursion. For a folder A holding B, followed by C,
        // the seals are taken as A 0, B 1, C 2. The children must therefore be written after this
        // line and before the next sibling.
        str("PassWordProtected", sealed.at(next++));
        str("HostDirName", s.HostDirName);
        flag("Binary", s.Binary);
        flag("Passive", s.Passive);
        flag("IsFolder", s.IsFolder);
        writeCollection(ini, itemKey(prefix, i, "Servers"), s.Servers(), sealed, next);
    }
}

} // namespace

void TServers::Load(const IniFile &Ini, SecretProtector &Protector, QString *Warnings)
{
    // Loading replaces the list rather than adding to it, and each load starts with a full budget.
    FTPServers.Clear();
    int budget = MaxItems;
    readCollection(Ini, Collection, FTPServers, Protector, Warnings, 0, budget);
    LastFTP = Ini.readString(kFtpServersSection, QStringLiteral("LastFTP"));
}

bool TServers::Store(IniFile &Ini, SecretProtector &Protector, QString &Error) const
{
    // Sealing comes before any change to Ini, so a failure leaves it untouched. Deleting by prefix
    // also removes entries beyond the new count: when five servers shrink to three, the keys of
    // Item3 and Item4 go too.
    QStringList sealed;
    if (!sealAll(FTPServers, Protector, sealed, Error))
        return false;
    // Old entries (clear-text passwords above all) go before the new ones are written.
    Ini.deleteKeysWithPrefix(kFtpServersSection, Collection + QLatin1Char('.'));
    qsizetype next = 0;
    writeCollection(Ini, Collection, FTPServers, sealed, next);
    Ini.writeString(kFtpServersSection, QStringLiteral("LastFTP"), LastFTP);
    return true;
}

bool TServers::LoadFile(const QString &Path, SecretProtector &Protector, QString *Warnings)
{
    IniFile ini(Path);
    const bool read = ini.load();
    // Load runs even after a failed read, so the previous list is replaced in either case; the
    // result tells the caller which case it was.
    Load(ini, Protector, Warnings);
    return read;
}

bool TServers::SaveFile(const QString &Path, SecretProtector &Protector, QString &Error) const
{
    // The other tools' sections are kept: a store that cannot be read is
    // put aside whole by the save, never written over.
    IniFile ini(Path);
    ini.load();
    // The save is attempted only after Store succeeds, so a password that cannot be sealed leaves
    // the file unwritten.
    return Store(ini, Protector, Error) && ini.save(&Error);
}

} // namespace vt
