// Throughput of the HTML validator with every check on, against
// "onsgmls -s" (OpenSP) with the W3C catalog on the same generated 8 MB page,
// and the time to fill the message list with the page's messages.
#include "sitecheck/engine/dtdresources.h"
#include "sitecheck/engine/htmlvalidator.h"
#include "sitecheck/valmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

using namespace vt;

namespace {

// Valid HTML 4.0 Transitional markup with a made-up element and a bogus
// attribute now and then, so both readers have messages to report.
std::string MakePage(size_t bytes)
{
    std::string page = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n<HTML><HEAD>\n"
                       "<TITLE>Products &amp; Services</TITLE>\n</HEAD>\n<BODY bgcolor=\"#FFFFFF\">\n";
    for (int n = 0; page.size() < bytes; ++n) {
        const std::string id = std::to_string(n);
        page += "<H2 align=\"center\">Section " + id + "</H2>\n"
                "<P class=\"intro\">Text with a <A href=\"page" + id + ".htm\">link</A> and <B>bold</B> words.</P>\n"
                "<UL>\n<LI>one</LI>\n<LI>two <EM>stressed</EM></LI>\n</UL>\n"
                "<TABLE border=\"1\">\n<TR><TD width=\"50\">cell</TD><TD>" + id + "</TD></TR>\n</TABLE>\n";
        if (n % 4 == 0)
            page += "<P bogus=\"x\">odd</P>\n<BLINK>old</BLINK>\n";
    }
    return page + "</BODY></HTML>\n";
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const std::string page = MakePage(8 * 1024 * 1024);
    const double mb = double(page.size()) / (1024.0 * 1024.0);

    TValidationModel model;
    model.LoadDTD(DtdResource("HTML_4"));
    THTMLValidator validator;
    validator.Model = &model;
    validator.Options.CompleteCheck();
    std::vector<THTMLMessage> messages;
    QElapsedTimer timer;
    double ours = 1e9;
    for (int run = 0; run < 3; ++run) {
        messages.clear();
        timer.start();
        validator.Validate(page, QStringLiteral("bench.htm"), messages);
        ours = std::min(ours, timer.nsecsElapsed() / 1e9);
    }
    std::printf("page: %.1f MB, %zu messages\n", mb, messages.size());
    std::printf("validator (all checks): %.3f s, %.1f MB/s\n", ours, mb / ours);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.html"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(page.data(), qint64(page.size()));
    file.close();
    QProcess onsgmls;
    timer.start();
    onsgmls.start(QStringLiteral("onsgmls"), {QStringLiteral("-s"), QStringLiteral("-E0"), QStringLiteral("-c"),
                                              QStringLiteral("/usr/share/xml/w3c-sgml-lib/schema/dtd/sgml.soc"), path});
    onsgmls.waitForStarted();
    while (!onsgmls.waitForFinished(100))
        onsgmls.readAllStandardError(); // keep its pipe drained
    const double theirs = timer.nsecsElapsed() / 1e9;
    std::printf("onsgmls -s -E0: %.3f s, %.1f MB/s (%.1fx)\n", theirs, mb / theirs, theirs / ours);

    TfrmResults results;
    timer.start();
    results.AddMessages(messages);
    results.show();
    app.processEvents();
    std::printf("message list with %d rows filled in %.3f s\n", results.lvMessages->count(),
                timer.nsecsElapsed() / 1e9);
    return 0;
}
