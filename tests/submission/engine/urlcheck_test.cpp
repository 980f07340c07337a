/*
 * Runs IsURLReachable against a loopback server with prepared replies and reads the server's
 * request log to see which methods were sent and whether a proxy was used.
 */
#include "submission/engine/urlcheck.h"
#include "support/loopbackserver.h"

#include <gtest/gtest.h>

using namespace vt;
using vt::test::LoopbackServer;
using vt::test::ServerReply;

TEST(IsURLReachable, CountsTwoAndThreeHundredsAndRetriesRefusedHeadWithGet)
{
    LoopbackServer server;
    ASSERT_TRUE(server.isListening());
    server.setReply("/ok", ServerReply::text(200, "OK", "x"));
    server.setReply("/moved", ServerReply::redirect(301, "http://elsewhere.example.com/"));
    server.setReply("/gone", ServerReply::text(404, "Not Found", ""));
    server.setReply("/nohead", ServerReply::text(405, "Method Not Allowed", ""));
    ServerReply slow = ServerReply::text(200, "OK", "x");
    slow.delayMs = 3000;
    server.setReply("/slow", slow);

    struct Case {
        const char *path;
        bool reachable;
    };
    // The limit of 1 in the last argument runs out before the reply that is held back for 3000 ms,
    // so /slow counts as unreachable.
    for (const Case &c : {Case{"/ok", true}, Case{"/moved", true}, Case{"/gone", false}, Case{"/slow", false}}) {
        EXPECT_EQ(IsURLReachable(server.url(QString::fromLatin1(c.path)), {}, {}, {}, {}, 1), c.reachable) << c.path;
    }
    // The log already holds the requests from the loop, so the new ones start at this index.
    const int before = server.requestCount();
    EXPECT_FALSE(IsURLReachable(server.url("/nohead"), {}, {}, {}, {}, 5)); // 405 to GET as well
    ASSERT_EQ(server.requestCount(), before + 2);
    EXPECT_EQ(server.requests().at(before).method, "HEAD");
    EXPECT_EQ(server.requests().at(before + 1).method, "GET");

    // Through a proxy.
    EXPECT_TRUE(IsURLReachable(QStringLiteral("http://site.example.com/ok"), QStringLiteral("127.0.0.1"),
                               QString::number(server.port()), {}, {}, 5));
    // The host name is never the server's own; the request arrives there because the server is
    // given as the proxy.
    EXPECT_TRUE(server.requests().last().viaProxy);
}
