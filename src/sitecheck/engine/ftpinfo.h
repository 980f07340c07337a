#pragma once

// The stored FTP server entries of the code shrinker's upload, kept in the
// section "FTPServers" of "check.ini". Passwords are stored only sealed by
// SecretProtector; a clear-text password from an older file is still read
// and is written back sealed at the next save.

#include <QString>

#include <memory>
#include <vector>

namespace vt {

class IniFile;
class SecretProtector;
class TFtpServers;

// What an anonymous log-in sends as its password.
inline const QString kAnonymousPassword = QStringLiteral("guest@example.invalid");
inline const QString kFtpServersSection = QStringLiteral("FTPServers");

class TFtpServerInfo
{
public:
    TFtpServerInfo();
    TFtpServerInfo(const TFtpServerInfo &Other);
    TFtpServerInfo &operator=(const TFtpServerInfo &Other);
    ~TFtpServerInfo();

    QString ProfileName = QStringLiteral("New FTP server");
    QString Comments;
    QString Account;
    QString HostName;
    QString Port = QStringLiteral("21");
    QString UserName = QStringLiteral("anonymous");
    QString PassWord = kAnonymousPassword;
    QString HostDirName;
    bool Binary = true;
    // Passive by default: in active mode the client opens a port that any
    // local process could reach first.
    bool Passive = true;
    bool IsFolder = false;
    TFtpServers &Servers() { return *FServers; }
    const TFtpServers &Servers() const { return *FServers; }

    // A sealed password from the store that this user's key could not open:
    // written back as it was while PassWord stays empty.
    QString UnreadableSeal;

    QString DisplayName() const;

private:
    std::unique_ptr<TFtpServers> FServers;
};

class TFtpServers
{
public:
    TFtpServerInfo &Add();
    int Count() const { return int(FItems.size()); }
    TFtpServerInfo &Item(int Index) { return *FItems.at(size_t(Index)); }
    const TFtpServerInfo &Item(int Index) const { return *FItems.at(size_t(Index)); }
    void Delete(int Index);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TFtpServerInfo>> FItems;
};

// The store: the collection "Servers1.FTPServers" and LastFTP.
class TServers
{
public:
    TFtpServers FTPServers;
    QString LastFTP;

    // Reads the section; a password that cannot be opened is left empty and
    // named in Warnings (the sealed value is kept for the next save).
    void Load(const IniFile &Ini, SecretProtector &Protector, QString *Warnings = nullptr);
    // Replaces the section's entries. False (Ini unchanged) when a password
    // could not be sealed: it is never written in the clear.
    bool Store(IniFile &Ini, SecretProtector &Protector, QString &Error) const;

    // Load/Store on the file itself (atomic save); on failure Error names
    // the file and the writer's reason.
    bool LoadFile(const QString &Path, SecretProtector &Protector, QString *Warnings = nullptr);
    bool SaveFile(const QString &Path, SecretProtector &Protector, QString &Error) const;
};

} // namespace vt
