/*
 * Builds the pieces of a signed update in memory. The bytes makeZip returns can serve as the
 * content of updateLine, which writes their SHA-256 and size into a line; cipheredList turns such
 * lines into one byte array, and UpdateKeyPair signs whatever bytes it is given.
 */
#pragma once

// Signed update lists and zip archives made by the tests themselves: an
// Ed25519 key pair of the test, lines ciphered like the server's, archives
// with whatever entries a case needs (hostile ones included).
#include "common/cipher.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>
#include <nettle/eddsa.h>

namespace vt::test {

struct UpdateKeyPair {
    // A fixed key makes signatures repeatable between runs. A replacement must also be
    // ED25519_KEY_SIZE bytes long, because nettle reads that many; publicKey() is derived anew on
    // each call and follows it.
    QByteArray privateKey = QByteArray(ED25519_KEY_SIZE, '\x42');
    QByteArray publicKey() const
    {
        QByteArray pub(ED25519_KEY_SIZE, '\0');
        ed25519_sha512_public_key(reinterpret_cast<uint8_t *>(pub.data()),
                                  reinterpret_cast<const uint8_t *>(privateKey.constData()));
        return pub;
    }
    QString publicKeyHex() const { return QString::fromLatin1(publicKey().toHex()); }
    // Returns the signature alone, without the message. Signing takes the public key too, and it
    // has to belong to the same private key.
    QByteArray sign(const QByteArray &message) const
    {
        QByteArray sig(ED25519_SIGNATURE_SIZE, '\0');
        const QByteArray pub = publicKey();
        ed25519_sha512_sign(reinterpret_cast<const uint8_t *>(pub.constData()),
                            reinterpret_cast<const uint8_t *>(privateKey.constData()), size_t(message.size()),
                            reinterpret_cast<const uint8_t *>(message.constData()), reinterpret_cast<uint8_t *>(sig.data()));
        return sig;
    }
};

// One plain line of the update list.
inline QString updateLine(const QString &part, const QString &version, const QString &lowest, const QString &file,
                          const QByteArray &content, const QString &distributor = QStringLiteral("VELTRANE"),
                          const QString &language = QStringLiteral("ENGLISCH"))
{
    // Version is used three times: part "P" and version "2.0" give "Update 2.0" and "New P 2.0
    // with more services". The first arg() fills %1 to %8, the second puts the byte count in %9. A
    // semicolon inside an argument would shift the fields after it.
    return QStringLiteral("%1;%2;%3;%4;%5;%6;%7 %5;New %3 %5 with more services;%8;%9;45000.5;")
        .arg(distributor, language, part,
             QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()), version, lowest,
             QStringLiteral("Update"), file)
        .arg(content.size());
}

inline QByteArray cipheredList(const QStringList &plainLines)
{
    QByteArray out;
    for (const QString &line : plainLines) {
        QString cipher;
        EncryptString(line, cipher);
        // Each line is ciphered by itself and the CRLF stays plain, after the last line too. An
        // empty list gives empty bytes.
        out += cipher.toLatin1() + "\r\n";
    }
    return out;
}

// data is written only for File and linkTarget only for Symlink.
struct ZipEntry {
    QString name;
    QByteArray data;
    enum Kind { File, Folder, Symlink } kind = File;
    QString linkTarget = {};
};

inline QByteArray makeZip(const QList<ZipEntry> &entries)
{
    // The finished archive must fit in these 8 MiB (8 << 20 = 8388608 bytes). libarchive keeps the
    // raw pointer, so out must not be resized before the archive is closed.
    QByteArray out(8 << 20, '\0');
    size_t used = 0;
    archive *a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_open_memory(a, out.data(), size_t(out.size()), &used);
    for (const ZipEntry &e : entries) {
        archive_entry *entry = archive_entry_new();
        const QByteArray name = e.name.toUtf8();
        archive_entry_set_pathname(entry, name.constData());
        if (e.kind == ZipEntry::Folder) {
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
        } else if (e.kind == ZipEntry::Symlink) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink(entry, e.linkTarget.toUtf8().constData());
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, e.data.size());
        }
        archive_write_header(a, entry);
        if (e.kind == ZipEntry::File)
            archive_write_data(a, e.data.constData(), size_t(e.data.size()));
        archive_entry_free(entry);
    }
    // Closing writes the zip's central directory, so used is final only afterwards and the
    // truncation has to come later.
    archive_write_close(a);
    archive_write_free(a);
    out.truncate(qsizetype(used));
    return out;
}

} // namespace vt::test
