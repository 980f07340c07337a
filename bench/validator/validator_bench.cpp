// Throughput of the HTML validator with every check on, against
// "onsgmls -s" (OpenSP) with the W3C catalog on the same generated 8 MB page,
// for each of the three built-in DTDs, and the time to fill the message list
// with the page's messages.
//
//   build/bench/validator_bench [MB] [--ours-only] [--dump DIR]
//
// MB sizes the page (8 when left out); --ours-only skips onsgmls and the
// message list, which is handy under a profiler. --dump writes our messages
// for each DTD, and for a page of random markup, into DIR: two builds of the
// validator must write the same files.
#include "sitecheck/engine/dtdresources.h"
#include "sitecheck/engine/htmlvalidator.h"
#include "sitecheck/valmain.h"
#include "support/bestof.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace vt;

namespace {

struct Dtd {
    const char *resource;
    const char *label;
    const char *publicId;
};

constexpr Dtd kDtds[] = {
    {"HTML_1", "HTML 2.0", "-//IETF//DTD HTML 2.0//EN"},
    {"HTML_3_2", "HTML 3.2", "-//W3C//DTD HTML 3.2 Final//EN"},
    {"HTML_4", "HTML 4.0", "-//W3C//DTD HTML 4.0 Transitional//EN"},
};

// HTML 4.0 Transitional markup with a made-up element and a bogus attribute
// now and then, so both readers have messages to report; under the older
// DTDs the newer elements and attributes add more.
std::string MakePage(const Dtd &dtd, size_t bytes)
{
    std::string page = std::string("<!DOCTYPE HTML PUBLIC \"") + dtd.publicId + "\">\n<HTML><HEAD>\n"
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

// Random markup: known and made-up names in any case, attributes with and
// without values, stray and missing end tags, "<>" and "< >", comments,
// declarations, stray brackets and line breaks inside tags.
std::string MakeRandomPage(size_t bytes)
{
    static const char *const names[] = {"p", "P", "b", "i", "Li", "ul", "OL", "td", "tr", "table", "a", "br", "img",
                                        "hr", "div", "body", "html", "head", "title", "em", "blink", "foo", "H1",
                                        "option", "select", "form", "input", "dl", "dt", "dd", "font", "center", ""};
    static const char *const attrs[] = {"href=\"x\"", "ALIGN=left", "bogus", "class='c'", "width = 5", "=x",
                                        "src=\"a b\"", "Name=\"n\"", "size=3", "x=\"<\""};
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    std::string page = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n";
    while (page.size() < bytes) {
        const std::string name = names[next(std::size(names))];
        switch (next(12)) {
        case 0:
            page += "</" + name + ">";
            break;
        case 1:
            page += "text & more ";
            break;
        case 2:
            page += "<!-- note -->";
            break;
        case 3:
            page += next(2) ? ">" : "<a <b>";
            break;
        case 4:
            page += "\n";
            break;
        case 5:
            page += "<" + name + "\n" + attrs[next(std::size(attrs))] + ">";
            break;
        case 6:
            page += next(2) ? "<>" : "</ p>";
            break;
        default: {
            page += "<" + name;
            for (uint32_t a = next(4); a > 0; --a)
                page += std::string(" ") + attrs[next(std::size(attrs))];
            page += next(8) ? ">" : "/>";
        }
        }
    }
    return page;
}

void Dump(const QString &path, const std::vector<THTMLMessage> &messages)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const THTMLMessage &m : messages)
        file.write(QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                       .arg(m.Line)
                       .arg(m.Col)
                       .arg(int(m.IsError))
                       .arg(int(m.Kind))
                       .arg(m.FileName, m.Text)
                       .toUtf8());
}

// Best of a few runs: the machine may be shared.
using vt::bench::BestOf;

double RunOnsgmls(const QString &onsgmls, const QString &catalog, const QString &path)
{
    return BestOf(2, [&] {
        QProcess p;
        p.start(onsgmls, {QStringLiteral("-s"), QStringLiteral("-E0"), QStringLiteral("-c"), catalog, path});
        p.waitForStarted();
        while (!p.waitForFinished(100))
            p.readAllStandardError(); // keep its pipe drained
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    double sizeMb = 8;
    bool oursOnly = false;
    QString dumpDir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ours-only") == 0)
            oursOnly = true;
        else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc)
            dumpDir = QString::fromLocal8Bit(argv[++i]);
        else if (std::atof(argv[i]) > 0)
            sizeMb = std::atof(argv[i]);
    }
    const QString onsgmls = oursOnly ? QString() : QStandardPaths::findExecutable(QStringLiteral("onsgmls"));
    const QString catalog = QStringLiteral("/usr/share/xml/w3c-sgml-lib/schema/dtd/sgml.soc");
    if (!oursOnly && (onsgmls.isEmpty() || !QFile::exists(catalog)))
        std::printf("onsgmls (opensp) or w3c-sgml-lib missing: only our figures\n");
    QTemporaryDir dir;

    std::vector<THTMLMessage> most;
    std::printf("%-9s %8s %9s %11s %11s %7s\n", "DTD", "MB", "messages", "ours MB/s", "onsgmls", "ratio");
    for (const Dtd &dtd : kDtds) {
        const std::string page = MakePage(dtd, size_t(sizeMb * 1024 * 1024));
        const double mb = double(page.size()) / (1024.0 * 1024.0);

        TValidationModel model;
        model.LoadDTD(DtdResource(dtd.resource));
        THTMLValidator validator;
        validator.Model = &model;
        validator.Options.CompleteCheck();
        std::vector<THTMLMessage> messages;
        const double ours = BestOf(3, [&] {
            messages.clear();
            validator.Validate(page, QStringLiteral("bench.htm"), messages);
        });

        double theirs = 0;
        if (!onsgmls.isEmpty() && QFile::exists(catalog)) {
            const QString path = dir.filePath(QStringLiteral("%1.html").arg(QLatin1String(dtd.resource)));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(page.data(), qint64(page.size()));
            file.close();
            theirs = RunOnsgmls(onsgmls, catalog, path);
        }
        if (theirs > 0)
            std::printf("%-9s %8.1f %9zu %11.1f %11.1f %6.1fx\n", dtd.label, mb, messages.size(), mb / ours,
                        mb / theirs, theirs / ours);
        else
            std::printf("%-9s %8.1f %9zu %11.1f %11s %7s\n", dtd.label, mb, messages.size(), mb / ours, "-", "-");
        if (!dumpDir.isEmpty()) {
            Dump(dumpDir + QStringLiteral("/%1.txt").arg(QLatin1String(dtd.resource)), messages);
            std::vector<THTMLMessage> random;
            validator.Validate(MakeRandomPage(1 << 20), QStringLiteral("http://example.com/a%20b.htm"), random);
            Dump(dumpDir + QStringLiteral("/%1-random.txt").arg(QLatin1String(dtd.resource)), random);
        }
        if (messages.size() > most.size())
            most = std::move(messages);
    }
    std::printf("(MB/s of the page with every check on; onsgmls -s -E0 with the W3C catalog; ratio = ours / onsgmls)\n");
    if (oursOnly)
        return 0;

    // The largest message list of the three, as the results dock shows it.
    TfrmResults results;
    QElapsedTimer timer;
    timer.start();
    results.AddMessages(most);
    results.show();
    app.processEvents();
    std::printf("message list with %d rows filled and shown in %.3f s\n", results.lvMessages->count(),
                double(timer.nsecsElapsed()) / 1e9);
    return 0;
}
