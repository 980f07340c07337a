/*
 * Builds linked HTML pages from a seeded random generator, scripts them as replies on a loopback
 * server and collects the broken addresses while it writes the links to them. Each page body is
 * finished first and then set as the reply for its path. Broken targets under /missing, /gone and
 * /lf/gone get no reply of their own, so the server's default 404 answers them.
 */
#include "support/generatedsite.h"

#include <random>

namespace vt::test {

namespace {

// Some pages have addresses without an extension, as many sites do.
QByteArray pagePath(int i)
{
    // Page 0 is "/", page 10 is "/doc/10" and page 7 is "/p/7.html".
    if (i == 0)
        return "/";
    if (i % 5 == 0)
        return "/doc/" + QByteArray::number(i);
    return "/p/" + QByteArray::number(i) + ".html";
}

ServerReply page(const QByteArray &body)
{
    ServerReply r = ServerReply::text(200, "OK", "<html><head><title>Page</title></head>\n<body>\n" + body
                                                     + "</body>\n</html>\n");
    // Assigned, not appended: text() has already put in a text/plain Content-Type, which must not
    // stay beside this one.
    r.headers = {{"Content-Type", "text/html"}};
    return r;
}

} // namespace

GeneratedSite ServeGeneratedSite(LoopbackServer &server, int pages, quint32 seed,
                                 const QList<QPair<QByteArray, QByteArray>> &ExtraHeaders)
{
    auto serve = [&](const QByteArray &path, ServerReply reply) {
        reply.headers += ExtraHeaders;
        server.setReply(path, reply);
    };
    GeneratedSite site;
    site.root = server.url(QStringLiteral("/"));
    site.pages = pages;
    std::mt19937 rng(seed);
    // Plain modulo on mt19937 gives the same numbers with every standard library, which the
    // standard distributions do not promise. Each call advances the generator, so adding, removing
    // or reordering calls changes the whole site for a given seed.
    auto pick = [&](int n) { return int(rng() % quint32(n)); };
    // How editors break tags: the same link written with any white space.
    const char *const gaps[] = {" ", "\n", "\r\n", "\t", "\n  "};

    // The child links form a binary tree: page 0 links to 1 and 2, page 1 to 3 and 4, so no page
    // depends on a random link to be found.
    for (int i = 0; i < pages; ++i) {
        QByteArray body;
        auto link = [&](const QByteArray &href) {
            const char *gap = gaps[pick(5)];
            body += QByteArray("<a") + gap + "href=\"" + href + "\">link</a" + (pick(4) == 0 ? "\n" : "") + ">\n";
        };
        // Every page is reached from the first one.
        for (int child : {2 * i + 1, 2 * i + 2})
            if (child < pages)
                link(pagePath(child));
        const int count = 10 + pick(31);
        for (int n = 0; n < count; ++n) {
            // A number from 0 to 99, so the width of each band below is its share in percent:
            // under 50 is a plain page link, 98 and 99 are the broken ones.
            const int kind = pick(100);
            const int target = pick(pages);
            if (kind < 50) {
                link(pagePath(target));
            } else if (kind < 60) {
                link(pagePath(target) + "#part" + QByteArray::number(pick(3)));
            } else if (kind < 66) {
                // The server looks replies up without the query string, so these addresses get the
                // page itself.
                link(pagePath(target) + "?ref=" + QByteArray::number(i % 7));
            } else if (kind < 76) {
                body += "<img src=\"/img/" + QByteArray::number(target % 40) + ".gif\" alt=\"\">\n";
            } else if (kind < 84) {
                link("#part" + QByteArray::number(pick(3)));
            } else if (kind < 92) {
                link("/go/r" + QByteArray::number(target));
            } else if (kind < 98) {
                link("mailto:someone@example.invalid");
            } else if (kind == 98) {
                // Broken links repeat across pages, as on real sites: about
                // 2 % of the links and of the URLs are broken.
                const QByteArray missing = "/missing/" + QByteArray::number(target % (pages / 20 + 1)) + ".html";
                // The URL is noted without the fragment that the link may carry. With 400 pages
                // the number is target % 21, so the same few addresses recur and the sets keep
                // each once.
                site.broken << server.url(QString::fromLatin1(missing));
                site.brokenAsLinked << server.url(QString::fromLatin1(missing));
                link(missing + (pick(2) ? "#top" : ""));
            } else {
                const int lost = target % (pages / 40 + 1);
                const QByteArray dead = "/go/dead" + QByteArray::number(lost);
                const QByteArray gone = "/gone/" + QByteArray::number(lost) + ".html";
                // The same redirect may be scripted repeatedly; the reply is identical each time.
                // The two sets differ here: broken holds the missing target, brokenAsLinked the
                // redirect that leads to it.
                serve(dead, ServerReply::redirect(302, gone));
                site.broken << server.url(QString::fromLatin1(gone));
                site.brokenAsLinked << server.url(QString::fromLatin1(dead));
                link(dead);
            }
        }
        // Now and then a page reached only through a tag broken by a bare
        // line feed, with a broken link of its own: a reader that misses
        // such a tag misses both.
        if (i % 50 == 7) {
            const QByteArray hidden = "/lf/" + QByteArray::number(i) + ".html";
            const QByteArray gone = "/lf/gone" + QByteArray::number(i) + ".html";
            body += "<a\nhref=\"" + hidden + "\">more</a>\n";
            serve(hidden, page("<a href=\"" + gone + "\">gone</a>\n"));
            site.broken << server.url(QString::fromLatin1(gone));
            site.brokenAsLinked << server.url(QString::fromLatin1(gone));
        }
        serve(pagePath(i), page(body));
        // One redirect per page, so each /go/r link drawn above has an answer whatever its target.
        serve("/go/r" + QByteArray::number(i), ServerReply::redirect(302, pagePath(i)));
    }
    // Forty images match the target % 40 in the image links.
    for (int k = 0; k < 40; ++k) {
        ServerReply image = ServerReply::text(200, "OK", QByteArray(800, 'g'));
        image.headers = {{"Content-Type", "image/gif"}};
        serve("/img/" + QByteArray::number(k) + ".gif", image);
    }
    ServerReply missing = ServerReply::text(404, "Not Found", "not here");
    // The default reply has no path and so bypasses serve; its extra headers are added here.
    missing.headers += ExtraHeaders;
    server.setDefaultReply(missing);
    return site;
}

} // namespace vt::test
