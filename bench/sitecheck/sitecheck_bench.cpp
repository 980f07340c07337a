// Benchmarks of the site checker's engines.
//   ParseOurs / ParseGumbo: the same generated 8 MB page, tree built and freed.
//   Shrink/<bytes>: all shrinker passes on; the fitted complexity shows how
//   the time grows from 1 MB to 16 MB.
//   ReadDtd/<name>: one built-in DTD read into its model.
//   ListNames/<bytes>: the names of an expanded content model of that size,
//   half of its groups exclusions; the fitted complexity shows the growth.
#include "sitecheck/engine/dtdresources.h"
#include "sitecheck/engine/htmlcompressor.h"
#include "sitecheck/engine/htmlparser.h"
#include "sitecheck/engine/xmlscanner.h"

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <string>

namespace {

// A page of the kind the site checker reads: indented markup with CRLF line
// ends, navigation lists, paragraphs with links and entities, tables, forms,
// scripts and comments.
std::string MakePage(size_t bytes)
{
    std::string page = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n<html>\r\n<head>\r\n"
                       "  <title>Products &amp; Services</title>\r\n"
                       "  <meta name=\"keywords\" content=\"tools, garden, shop\">\r\n"
                       "  <script type=\"text/javascript\">function go(a, b) { if (a < b) return \"x\"; }</script>\r\n"
                       "</head>\r\n<body bgcolor=\"#FFFFFF\">\r\n";
    // Whole sections are added until the size is reached, so the page overshoots the request by
    // less than one section plus the closing tags, and the head is there even for a tiny request.
    for (int n = 0; page.size() < bytes; ++n) {
        const std::string id = std::to_string(n);
        // The list items have no end tag, so a reader has to close each one itself when the next
        // item or the end of the list comes.
        page += "  <!-- section " + id + " -->\r\n"
                "  <table width=\"100%\" border=\"0\" cellpadding=\"2\">\r\n    <tr>\r\n"
                "      <td valign=\"top\"><ul>\r\n"
                "        <li><a href=\"/products/" + id + ".htm\">Products</a>\r\n"
                "        <li><a href=\"/contact.htm\" title=\"Write to us\">Contact</a>\r\n"
                "      </ul></td>\r\n"
                "      <td>\r\n"
                "        <p align=\"center\"><strong>Offer " + id + "</strong></p>\r\n"
                "        <p>Our   garden tools are made to last &nbsp; a lifetime. See the\r\n"
                "        <a href=\"http://www.example.com/catalog?page=" + id + "&amp;sort=price\">catalog</a>\r\n"
                "        or <em>ask</em> for a <font color=\"red\">free</font> sample.<br>\r\n"
                "        <img src=\"images/item" + id + ".gif\" width=\"120\" height=\"80\" alt=\"Item " + id + "\">\r\n"
                "        <blockquote>Great value &copy; 1999</blockquote>\r\n"
                "        <form action=\"/cgi-bin/order\" method=\"post\"><input type=\"text\" name=\"q\" "
                "value=\"\"><input type=\"submit\" value=\"Order now\"></form>\r\n"
                "      </td>\r\n    </tr>\r\n  </table>\r\n";
    }
    page += "</body>\r\n</html>\r\n";
    return page;
}

// The page is built on the first call and kept until exit. Both parse benchmarks fetch it before
// their timed loop, so they read the same bytes and the building is not measured.
const std::string &Page()
{
    static const std::string page = MakePage(8u << 20);
    return page;
}

void ParseOurs(benchmark::State &state)
{
    const std::string &page = Page();
    // One parser serves all iterations, so anything it keeps between calls to Parse carries over
    // to the next round.
    vt::THTMLParser parser;
    for (auto _ : state) {
        parser.Parse(page);
        benchmark::DoNotOptimize(parser.Root()->ChildCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(ParseOurs)->Unit(benchmark::kMillisecond);

void ParseGumbo(benchmark::State &state)
{
    const std::string &page = Page();
    for (auto _ : state) {
        // Gumbo's nodes point into the page's buffer, so the page must outlive the output.
        GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
        benchmark::DoNotOptimize(output->root);
        // The tree is freed inside the loop, which makes freeing part of the time, and with the
        // same options it was built with, since they hold the deallocator.
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(ParseGumbo)->Unit(benchmark::kMillisecond);

void Shrink(benchmark::State &state)
{
    const std::string page = MakePage(static_cast<size_t>(state.range(0)));
    vt::THTMLCompressor compressor;
    compressor.BlockquoteToUl = true; // every pass on
    int64_t compressedSize = 0;
    for (auto _ : state) {
        // The text is set again in each round so that Compress starts from the full page and not
        // from its own earlier result; the time of SetText is therefore included.
        compressor.SetText(page);
        compressor.Compress();
        compressedSize = compressor.CompressedSize();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
    // The fit uses the requested size, not the slightly larger page.size().
    state.SetComplexityN(state.range(0));
    // Compressed size over original size from the last round: 0.8 would mean that a fifth of the
    // page was removed.
    state.counters["ratio"] = static_cast<double>(compressedSize) / static_cast<double>(page.size());
}
// Doubling from 1 MB to 16 MB gives five sizes. The fit assumes linear growth, so a large RMS in
// the report means the time does not follow the size.
BENCHMARK(Shrink)->RangeMultiplier(2)->Range(1 << 20, 16 << 20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void ReadDtd(benchmark::State &state, const char *name)
{
    const char *text = vt::DtdResource(name);
    for (auto _ : state) {
        // A new scanner per round starts with an empty model; setting it up and tearing it down
        // counts towards the time.
        vt::TXmlScanner scanner;
        scanner.LoadText(text);
        scanner.Run();
        benchmark::DoNotOptimize(scanner.Parser.ElementList.Count());
    }
}
// The second argument only labels the run, as in ReadDtd/HTML_1; the third is what DtdResource
// looks up.
BENCHMARK_CAPTURE(ReadDtd, HTML_1, "HTML_1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadDtd, HTML_3_2, "HTML_3_2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadDtd, HTML_4, "HTML_4")->Unit(benchmark::kMillisecond);

void ListNames(benchmark::State &state)
{
    std::string definition = "(";
    // For n = 5 this appends (H5|P|UL|OL|PRE|H2)*-(H5|P)+(A|IMG). Halving n brings back a name
    // from an earlier round, here H2, so the list has both new names and many repeats to deal with
    // as it grows.
    for (int n = 0; definition.size() < static_cast<size_t>(state.range(0)); ++n)
        definition += "(H" + std::to_string(n) + "|P|UL|OL|PRE|H" + std::to_string(n / 2) + ")*-(H"
                      + std::to_string(n) + "|P)+(A|IMG)";
    definition += ")";
    size_t count = 0;
    for (auto _ : state) {
        // The list starts empty each time, so growing it is measured and no names are left from
        // the round before.
        std::vector<std::string> names;
        vt::DefinitionNames(definition, names);
        count = names.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * definition.size()));
    state.SetComplexityN(state.range(0));
    state.counters["names"] = static_cast<double>(count);
}
// Steps of four from 64 KB to 4 MB give four sizes.
BENCHMARK(ListNames)->RangeMultiplier(4)->Range(1 << 16, 4 << 20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
