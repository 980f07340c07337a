#include "common/secretprotector.h"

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

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    return bytes;
}

QString systemError(const QString &what, const QString &path)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

SecretProtector::SecretProtector(QString keyFile)
    : m_keyFile(keyFile.isEmpty() ? DefaultKeyFile() : std::move(keyFile))
{
}

QString SecretProtector::DefaultKeyFile()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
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
    if (m_key.size() == KeySize)
        return true;
    const QByteArray path = QFile::encodeName(m_keyFile);
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT && create) {
        QDir().mkpath(QFileInfo(m_keyFile).absolutePath());
        ::chmod(QFile::encodeName(QFileInfo(m_keyFile).absolutePath()).constData(), 0700);
        fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            m_error = systemError(QStringLiteral("Cannot create the key file"), m_keyFile);
            return false;
        }
        const QByteArray key = randomBytes(KeySize);
        const bool written = ::write(fd, key.constData(), KeySize) == KeySize && ::fsync(fd) == 0;
        ::close(fd);
        if (!written) {
            m_error = systemError(QStringLiteral("Cannot write the key file"), m_keyFile);
            ::unlink(path.constData());
            return false;
        }
        m_key = key;
        return true;
    }
    if (fd < 0) {
        m_error = systemError(QStringLiteral("Cannot open the key file"), m_keyFile);
        return false;
    }
    struct stat info {};
    QByteArray key(KeySize + 1, '\0');
    const bool statOk = ::fstat(fd, &info) == 0;
    const ssize_t got = ::read(fd, key.data(), key.size());
    ::close(fd);
    if (!statOk || (info.st_mode & 077) != 0 || info.st_uid != ::getuid()) {
        m_error = QStringLiteral("The key file %1 must belong to you and be readable by you alone (mode 0600)").arg(m_keyFile);
        return false;
    }
    if (got != KeySize) {
        m_error = QStringLiteral("The key file %1 is damaged").arg(m_keyFile);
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
    const QByteArray nonce = randomBytes(NonceSize);
    QByteArray sealed(NonceSize + plain.size() + TagSize, Qt::Uninitialized);
    auto *out = reinterpret_cast<uint8_t *>(sealed.data());
    std::memcpy(out, nonce.constData(), NonceSize);

    gcm_aes256_ctx ctx;
    gcm_aes256_set_key(&ctx, reinterpret_cast<const uint8_t *>(m_key.constData()));
    gcm_aes256_set_iv(&ctx, NonceSize, out);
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
        m_error = QStringLiteral("Not a protected value");
        return false;
    }
    const auto decoded = QByteArray::fromBase64Encoding(Sealed.mid(Prefix().size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < NonceSize + TagSize) {
        m_error = QStringLiteral("The protected value is damaged");
        return false;
    }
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
        m_error = QStringLiteral("The protected value was changed or made with another key");
        plain.fill('\0');
        return false;
    }
    Secret = QString::fromUtf8(plain);
    plain.fill('\0');
    return true;
}

} // namespace vt
