/*
 * Seals short texts into a printable form and opens them again, using a 32-byte key kept in a file
 * of its own. Protect and Unprotect both go through loadKey, which keeps the key in m_key after
 * its first success, so later calls need no file access; Protect alone lets it create a key. The
 * sealed bytes are nonce, ciphertext and tag in that order, base64-coded behind Prefix(). Both
 * calls clear m_error before they start, so ErrorText() speaks of the latest one.
 */
#include "common/secretprotector.h"

#include "common/safefile.h"
#include "common/stringtable.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <nettle/gcm.h>
#include <nettle/memops.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vt {

namespace {

constexpr int KeySize = 32;
constexpr int NonceSize = GCM_IV_SIZE; // 12
constexpr int TagSize = GCM_DIGEST_SIZE; // 16
// Binds a sealed value to its purpose, so it cannot be replayed elsewhere.
constexpr char AssociatedData[] = "veltrane stored secret v1";

// count must be a multiple of 4, since the buffer is filled in whole 32-bit words: 32 bytes take 8
// words, 12 take 3. A remainder would stay uninitialized.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    return bytes;
}

// A failure with the key file, in the interface language: what failed,
// the file and the system's reason.
QString keyFileError(const char *What, const QString &Path, int Error)
{
    return StringTable(QStringLiteral("global"))
        .text(QString::fromLatin1(What))
        .arg(QDir::toNativeSeparators(Path), SaveFailureReason(Error));
}

QString text(const char *Id)
{
    return StringTable(QStringLiteral("global")).text(QString::fromLatin1(Id));
}

} // namespace

SecretProtector::SecretProtector(QString keyFile)
    : m_keyFile(keyFile.isEmpty() ? DefaultKeyFile() : std::move(keyFile))
{
}

QString SecretProtector::DefaultKeyFile()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative path counts as unset; otherwise the place of the key would change with the
    // working directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/veltrane/secret.key");
}

bool SecretProtector::IsProtected(const QString &Text)
{
    return Text.startsWith(Prefix());
}

// Reads the key; with create, makes a fresh one when there is none. A key
// that others could read is refused: it would no longer protect anything.
bool SecretProtector::loadKey(bool create)
{
    // m_key is set on the two success paths below and nowhere else, so a failed attempt is made
    // afresh at the next call.
    if (m_key.size() == KeySize)
        return true;
    const QByteArray path = QFile::encodeName(m_keyFile);
    // With O_NOFOLLOW a symbolic link in place of the file fails with ELOOP, not ENOENT, and so
    // ends as an open error instead of leading to a new key.
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT && create) {
        QDir().mkpath(QFileInfo(m_keyFile).absolutePath());
        ::chmod(QFile::encodeName(QFileInfo(m_keyFile).absolutePath()).constData(), 0700);
        // O_EXCL makes this fail if another process created the file since the first open, so that
        // process's key is not overwritten.
        fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            m_error = keyFileError("KeyFileNotCreated", m_keyFile, errno);
            return false;
        }
        const QByteArray key = randomBytes(KeySize);
        // A write cut short (a full disk, a file-size limit) is written on
        // until the system says why it stops.
        qsizetype done = 0;
        int error = 0;
        while (done < KeySize) {
            const ssize_t n = ::write(fd, key.constData() + done, size_t(KeySize - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A write that returns 0 sets no errno, so a full disk is reported in its place.
                error = n < 0 ? errno : ENOSPC;
                break;
            }
            done += n;
        }
        // The key must be on disk before anything is sealed with it: a secret whose key was lost
        // in a crash could not be opened again.
        if (done == KeySize && ::fsync(fd) != 0)
            error = errno;
        ::close(fd);
        if (done != KeySize || error != 0) {
            // The incomplete file is removed, because the next call would find it and report a
            // damaged key instead of making a fresh one.
            m_error = keyFileError("KeyFileNotWritten", m_keyFile, error);
            ::unlink(path.constData());
            return false;
        }
        m_key = key;
        return true;
    }
    if (fd < 0) {
        m_error = keyFileError("KeyFileNotOpened", m_keyFile, errno);
        return false;
    }
    struct stat info {};
    // One byte more than a key, so that a file that is too long reads as 33 bytes and is refused
    // below.
    QByteArray key(KeySize + 1, '\0');
    // The open descriptor is examined rather than the path, so the file checked is the one that is
    // read.
    const bool statOk = ::fstat(fd, &info) == 0;
    const ssize_t got = ::read(fd, key.data(), key.size());
    ::close(fd);
    // 077 covers the permission bits of group and others: 0600 leaves nothing and passes, 0640
    // leaves 040 and is refused.
    if (!statOk || (info.st_mode & 077) != 0 || info.st_uid != ::getuid()) {
        m_error = text("KeyFileNotPrivate").arg(QDir::toNativeSeparators(m_keyFile));
        return false;
    }
    if (got != KeySize) {
        m_error = text("KeyFileDamaged").arg(QDir::toNativeSeparators(m_keyFile));
        return false;
    }
    key.truncate(KeySize);
    m_key = key;
    return true;
}

QString SecretProtector::Protect(const QString &Secret)
{
    m_error.clear();
    if (Secret.isEmpty())
        return {};
    if (!loadKey(true))
        return {};
    const QByteArray plain = Secret.toUtf8();
    // GCM loses its protection when a nonce repeats under one key, so each call draws a new one;
    // the same secret therefore seals to a different text each time.
    const QByteArray nonce = randomBytes(NonceSize);
    // A secret of 5 bytes gives 12 + 5 + 16 = 33 bytes, which is 44 characters in base64 and 51
    // with the prefix.
    QByteArray sealed(NonceSize + plain.size() + TagSize, Qt::Uninitialized);
    auto *out = reinterpret_cast<uint8_t *>(sealed.data());
    std::memcpy(out, nonce.constData(), NonceSize);

    gcm_aes256_ctx ctx;
    gcm_aes256_set_key(&ctx, reinterpret_cast<const uint8_t *>(m_key.constData()));
    gcm_aes256_set_iv(&ctx, NonceSize, out);
    // The associated data goes in before the text, without its terminating zero. Unprotect must
    // feed the same bytes, or the tags differ.
    gcm_aes256_update(&ctx, sizeof AssociatedData - 1, reinterpret_cast<const uint8_t *>(AssociatedData));
    gcm_aes256_encrypt(&ctx, plain.size(), out + NonceSize, reinterpret_cast<const uint8_t *>(plain.constData()));
    gcm_aes256_digest(&ctx, TagSize, out + NonceSize + plain.size());
    std::memset(&ctx, 0, sizeof ctx);
    return Prefix() + QString::fromLatin1(sealed.toBase64());
}

bool SecretProtector::Unprotect(const QString &Sealed, QString &Secret)
{
    m_error.clear();
    Secret.clear();
    if (Sealed.isEmpty())
        return true;
    if (!IsProtected(Sealed)) {
        m_error = text("SecretNotProtected");
        return false;
    }
    const auto decoded = QByteArray::fromBase64Encoding(Sealed.mid(Prefix().size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // 28 bytes are the least a sealed value can have; the subtraction for length below relies on
    // this check.
    if (!decoded || decoded.decoded.size() < NonceSize + TagSize) {
        m_error = text("SecretDamaged");
        return false;
    }
    // No key is created here, since a fresh one could not open a value that was sealed earlier.
    if (!loadKey(false))
        return false;
    const QByteArray &data = decoded.decoded;
    const auto *in = reinterpret_cast<const uint8_t *>(data.constData());
    const qsizetype length = data.size() - NonceSize - TagSize;
    QByteArray plain(length, Qt::Uninitialized);
    uint8_t tag[TagSize];

    gcm_aes256_ctx ctx;
    gcm_aes256_set_key(&ctx, reinterpret_cast<const uint8_t *>(m_key.constData()));
    gcm_aes256_set_iv(&ctx, NonceSize, in);
    gcm_aes256_update(&ctx, sizeof AssociatedData - 1, reinterpret_cast<const uint8_t *>(AssociatedData));
    gcm_aes256_decrypt(&ctx, length, reinterpret_cast<uint8_t *>(plain.data()), in + NonceSize);
    gcm_aes256_digest(&ctx, TagSize, tag);
    std::memset(&ctx, 0, sizeof ctx);
    // Constant-time comparison of the tag: nettle's memeql_sec.
    if (!memeql_sec(tag, in + NonceSize + length, TagSize)) {
        // A changed text and a different key both end here, as the tag cannot tell them apart. The
        // decrypted bytes are wiped and Secret stays empty.
        m_error = text("SecretOtherKey");
        plain.fill('\0');
        return false;
    }
    Secret = QString::fromUtf8(plain);
    plain.fill('\0');
    return true;
}

} // namespace vt
