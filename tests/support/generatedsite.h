#pragma once

// A generated web site on a loopback server, shaped like real sites: 10 to 40
// links per page, links with fragments and query strings, extensionless
// addresses that redirect, redirects to missing pages, line breaks and tabs
// inside tags (some pages are reached only through a tag broken by a line
// feed), and about 2 % broken links. What is broken is known in advance.

#include "support/loopbackserver.h"

#include <QSet>
#include <QString>

namespace vt::test {

struct GeneratedSite {
    QString root;         // the start URL ("http://127.0.0.1:<port>/")
    QSet<QString> broken; // every URL whose own answer is an error, as a checker lists it
    // The same for a checker that follows redirects within one row: a
    // redirect to a missing page is listed under the redirect's address.
    QSet<QString> brokenAsLinked;
    int pages = 0;
};

// Scripts the server (the default reply becomes 404) and returns what is
// known about the site. The same pages and seed always give the same site.
// Every reply carries ExtraHeaders.
GeneratedSite ServeGeneratedSite(LoopbackServer &server, int pages, quint32 seed = 1,
                                 const QList<QPair<QByteArray, QByteArray>> &ExtraHeaders = {});

} // namespace vt::test
