#include "shell/engine/systemproxy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vt;

namespace {

struct ParseCase {
    const char *value;
    TSystemProxy::Status status;
    const char *host;
    const char *port;
};

const ParseCase kParseCases[] = {
    // A per-protocol list keeps its http entry only.
    {"http=proxy.example.com:8080;https=proxy.example.com:8443", TSystemProxy::Found, "proxy.example.com", "8080"},
    {"https=secure.example.com:8443;http=plain.example.com:81", TSystemProxy::Found, "plain.example.com", "81"},
    // "www." names another host: it stays.
    {"http://www.proxy.example.com:3128", TSystemProxy::Found, "www.proxy.example.com", "3128"},
    {"proxy.example.com", TSystemProxy::Found, "proxy.example.com", ""},
    {"  proxy.example.com:8000/  ", TSystemProxy::Found, "proxy.example.com", "8000"},
    {"https://proxy.example.com:443", TSystemProxy::Found, "proxy.example.com", "443"},
    // KDE's older form.
    {"http://kde.example.com 8088", TSystemProxy::Found, "kde.example.com", "8088"},
    {"10.1.2.3:3128", TSystemProxy::Found, "10.1.2.3", "3128"},
    // No http entry, another scheme, nothing: not configured.
    {"https=secure.example.com:8443;ftp=files.example.com:21", TSystemProxy::NotConfigured, "", ""},
    {"socks5://socks.example.com:1080", TSystemProxy::NotConfigured, "", ""},
    {"xhttp://odd.example.com:1", TSystemProxy::NotConfigured, "", ""},
    {"", TSystemProxy::NotConfigured, "", ""},
    {"http://", TSystemProxy::NotConfigured, "", ""},
    {"http://bad\x01host:80", TSystemProxy::NotConfigured, "", ""},
    {"proxy.example.com:99999", TSystemProxy::NotConfigured, "", ""},
};

} // namespace

TEST(SystemProxy, ParsesTheValueTable)
{
    for (const ParseCase &c : kParseCases) {
        const TSystemProxy p = ParseProxyValue(QString::fromLatin1(c.value));
        EXPECT_EQ(p.status, c.status) << c.value;
        EXPECT_EQ(p.host, QString::fromLatin1(c.host)) << c.value;
        EXPECT_EQ(p.port, QString::fromLatin1(c.port)) << c.value;
    }
}

TEST(SystemProxy, AnAddressWithUserInfoIsParsedAsAUrl)
{
    const TSystemProxy p = ParseProxyValue(QStringLiteral("http://jane:s%40cret@proxy.example.com:3128/"));
    EXPECT_EQ(p.status, TSystemProxy::Found);
    EXPECT_EQ(p.host, QStringLiteral("proxy.example.com"));
    EXPECT_EQ(p.port, QStringLiteral("3128"));
    EXPECT_EQ(p.user, QStringLiteral("jane"));
    EXPECT_EQ(p.password, QStringLiteral("s@cret"));
}

TEST(SystemProxy, ProgramOutputWithControlCharactersIsRefused)
{
    QString value;
    EXPECT_TRUE(CleanProgramOutput("  'manual'\n", &value));
    EXPECT_EQ(value, QStringLiteral("'manual'"));
    EXPECT_FALSE(CleanProgramOutput("'pro\x1b[31mxy'\n", &value));
}

// The desktop's sources, each made up by the test: the environment, a fake
// gsettings first on PATH and a kioslaverc in a temporary home.
class SystemProxySources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
        QDir(m_dir.path()).mkpath(QStringLiteral("home/.config"));
        m_env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        // Only the test's folder: a gsettings of the machine is never asked.
        m_env.insert(QStringLiteral("PATH"), m_dir.filePath(QStringLiteral("bin")));
    }

    // gsettings answering "get SCHEMA KEY" from a table; any other call fails.
    void fakeGsettings(const QString &mode, const QString &host, const QString &port, const QString &extra = {})
    {
        const QString script = QStringLiteral(
                                   "#!/bin/sh\n%4\n"
                                   "case \"$1 $2 $3\" in\n"
                                   "  'get org.gnome.system.proxy mode') echo \"'%1'\" ;;\n"
                                   "  'get org.gnome.system.proxy.http host') echo \"'%2'\" ;;\n"
                                   "  'get org.gnome.system.proxy.http port') echo '%3' ;;\n"
                                   "  *) exit 1 ;;\n"
                                   "esac\n")
                                   .arg(mode, host, port, extra);
        writeFile(QStringLiteral("bin/gsettings"), script.toUtf8());
        QFile::setPermissions(m_dir.filePath(QStringLiteral("bin/gsettings")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void kioslaverc(const QByteArray &text) { writeFile(QStringLiteral("home/.config/kioslaverc"), text); }

    void writeFile(const QString &relative, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    TSystemProxy read(int timeoutMs = 3000)
    {
        TSystemProxySources sources = TSystemProxySources::fromEnvironment(m_env);
        sources.timeoutMs = timeoutMs;
        return ReadSystemProxy(sources);
    }

    QTemporaryDir m_dir;
    QHash<QString, QString> m_env;
};

TEST_F(SystemProxySources, TheVariableComesFirst)
{
    fakeGsettings(QStringLiteral("manual"), QStringLiteral("gnome.example.com"), QStringLiteral("8080"));
    m_env.insert(QStringLiteral("http_proxy"), QStringLiteral("http://env.example.com:3128/"));
    const TSystemProxy p = read();
    EXPECT_EQ(p.host, QStringLiteral("env.example.com"));
    EXPECT_EQ(p.port, QStringLiteral("3128"));

    m_env.remove(QStringLiteral("http_proxy"));
    m_env.insert(QStringLiteral("HTTP_PROXY"), QStringLiteral("upper.example.com:81"));
    EXPECT_EQ(read().host, QStringLiteral("upper.example.com"));
}

TEST_F(SystemProxySources, GnomeManualSetUp)
{
    fakeGsettings(QStringLiteral("manual"), QStringLiteral("gnome.example.com"), QStringLiteral("8080"));
    const TSystemProxy p = read();
    EXPECT_EQ(p.status, TSystemProxy::Found);
    EXPECT_EQ(p.host, QStringLiteral("gnome.example.com"));
    EXPECT_EQ(p.port, QStringLiteral("8080"));
}

TEST_F(SystemProxySources, GnomeWithoutProxyFallsBackToKde)
{
    fakeGsettings(QStringLiteral("none"), QString(), QStringLiteral("0"));
    EXPECT_EQ(read().status, TSystemProxy::NotConfigured);
    kioslaverc("[Proxy Settings]\nProxyType=1\nhttpProxy=http://kde.example.com 8088\n");
    const TSystemProxy p = read();
    EXPECT_EQ(p.host, QStringLiteral("kde.example.com"));
    EXPECT_EQ(p.port, QStringLiteral("8088"));
    // Another proxy type names no manual proxy.
    kioslaverc("[Proxy Settings]\nProxyType=2\nhttpProxy=http://kde.example.com:8088\n");
    EXPECT_EQ(read().status, TSystemProxy::NotConfigured);
}

TEST_F(SystemProxySources, AGsettingsThatFailsOrHangsIsAReadFailure)
{
    fakeGsettings(QStringLiteral("manual"), QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("exit 3"));
    EXPECT_EQ(read().status, TSystemProxy::ReadFailed);
    fakeGsettings(QStringLiteral("manual"), QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("exec /bin/sleep 30"));
    EXPECT_EQ(read(300).status, TSystemProxy::ReadFailed);
    // KDE still counts when GNOME could not be asked.
    kioslaverc("[Proxy Settings]\nProxyType=1\nhttpProxy=kde.example.com:8088\n");
    EXPECT_EQ(read(300).host, QStringLiteral("kde.example.com"));
}

TEST_F(SystemProxySources, AnswersWithControlCharactersAreNotUsed)
{
    fakeGsettings(QStringLiteral("manual"), QStringLiteral("x"), QStringLiteral("1"));
    writeFile(QStringLiteral("bin/gsettings"),
              "#!/bin/sh\ncase \"$3\" in mode) echo \"'manual'\";; host) printf \"'evil\\033host'\\n\";; "
              "port) echo 8080;; esac\n");
    EXPECT_EQ(read().status, TSystemProxy::ReadFailed);
}

TEST_F(SystemProxySources, NoSourceAtAllIsNoSettingsAndASourceThatCannotBeOpenedIsUnopenable)
{
    EXPECT_EQ(read().status, TSystemProxy::NoSettings);
    m_env.insert(QStringLiteral("http_proxy"), QStringLiteral("socks5://socks.example.com:1080"));
    EXPECT_EQ(read().status, TSystemProxy::NotConfigured);
    m_env.remove(QStringLiteral("http_proxy"));

    QDir(m_dir.path()).mkpath(QStringLiteral("home/.config/kioslaverc")); // not a file
    EXPECT_EQ(read().status, TSystemProxy::Unopenable);
    // A gsettings that cannot be started.
    fakeGsettings(QString(), QString(), QString());
    writeFile(QStringLiteral("bin/gsettings"), "#!/nonexistent/shell\n");
    EXPECT_EQ(read().status, TSystemProxy::Unopenable);
}
