#pragma once

// Keeps secrets that the program must store (FTP passwords) out of clear text.
// A per-user random key lives in a file only its owner may read (mode 0600);
// each secret is sealed with AES-256-GCM under a fresh nonce, so a changed or
// truncated stored value is refused rather than decrypted to garbage. The key
// file is kept outside the program folder, so copying a portable install or
// its "check.ini" to another user does not carry the passwords with it.

#include <QByteArray>
#include <QString>

namespace vt {

class SecretProtector
{
public:
    // keyFile empty: DefaultKeyFile().
    explicit SecretProtector(QString keyFile = {});

    // "~/.config/veltrane/secret.key" (XDG_CONFIG_HOME honoured).
    static QString DefaultKeyFile();

    // The sealed form, printable, starting with Prefix(). Empty on failure
    // (see ErrorText()); an empty secret seals to an empty text.
    QString Protect(const QString &Secret);
    // The secret back; false when the text is not a sealed value made with
    // this user's key (changed, cut short, another key, key file missing).
    bool Unprotect(const QString &Sealed, QString &Secret);

    static bool IsProtected(const QString &Text);
    static QString Prefix() { return QStringLiteral("vtsec1:"); }

    QString ErrorText() const { return m_error; }

private:
    bool loadKey(bool create);

    QString m_keyFile;
    QByteArray m_key;
    QString m_error;
};

} // namespace vt
