// The HTML export of the service list.
#include "submission/engine/servicesexport.h"

#include "servicepagefixture.h"

#include <QFile>

using namespace vt;

namespace {

// Adds nothing to test::ServicesTest: module and root in the cases below come from there. The
// separate type only gives these cases a suite name of their own.
class ServicesExportTest : public test::ServicesTest
{
};

} // namespace

TEST(ServicesExportHtml, GoldenPageWithEscapedNames)
{
    const QByteArray page = ServicesExportHtml({QStringLiteral("A&B <Search>"), QStringLiteral("Größe \"eins\"")},
                                               QStringLiteral("Search engines"));
    // The comparison is byte for byte, so the CRLF line ends and the UTF-8 form of the umlauts
    // count too. The literal is split before the e because a hex escape takes in every hex digit
    // that follows it.
    const QByteArray expected = "<!doctype html public \"-//w3c//dtd html 4.0 transitional//en\">\r\n"
                                "<html>\r\n"
                                "<head>\r\n"
                                "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
                                "<title>Search engines</title>\r\n"
                                "</head>\r\n"
                                "<body>\r\n"
                                "<pre>\r\n"
                                "1) A&amp;B &lt;Search&gt;\r\n"
                                "2) Gr\xc3\xb6\xc3\x9f" "e &quot;eins&quot;\r\n"
                                "</pre>\r\n"
                                "</body>\r\n"
                                "</html>\r\n";
    EXPECT_EQ(page, expected);
}

TEST_F(ServicesExportTest, ListsTheCurrentListInNameOrderAndKeepsItsOrder)
{
    module.SetModeFilter(tdatenmodul::ModeAll);
    module.SetIndexName(QStringLiteral("IdxBewertung"));
    // The module is sorted by IdxBewertung at this point, yet the export is ordered by name
    // without regard to case, with eta between Eps and Gamma.
    EXPECT_EQ(ServicesToExport(module, false),
              QStringList({"Alpha", "Beta", "Delta", "Eps", "eta", "Gamma", "Zeta"}));
    EXPECT_EQ(ServicesToExport(module, true), QStringList({"Alpha", "Delta", "Eps"}));
    EXPECT_EQ(module.IndexName(), QStringLiteral("IdxBewertung"));
    module.SetModeFilter(tdatenmodul::ModeAutomatic);
    // The flag narrows the list within the mode filter: Delta drops out once the filter is
    // ModeAutomatic.
    EXPECT_EQ(ServicesToExport(module, true), QStringList({"Alpha", "Eps"}));
}

TEST_F(ServicesExportTest, WriteErrorsAreReported)
{
    const QString path = root.filePath(QStringLiteral("export.html"));
    QString error;
    ASSERT_TRUE(WriteServicesExport(path, "page", &error));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("page"));
    // The folder "missing" does not exist, so the write has to fail and fill error.
    EXPECT_FALSE(WriteServicesExport(root.filePath(QStringLiteral("missing/export.html")), "page", &error));
    EXPECT_FALSE(error.isEmpty());
}
