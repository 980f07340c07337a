// The form analysis against a real HTML parser (gumbo): the forms a browser
// sees and the fields in each, then what the analysis makes of them.
#include "editor/engine/formanalysis.h"
#include "editor/engine/formtags.h"
#include "editor/engine/submissionpages.h"
#include "submission/engine/requestbuilder.h"
#include "support/sampledetails.h"

#include <gumbo.h>
#include <gtest/gtest.h>

#include <functional>

using namespace vt;
using namespace vt::editor;

namespace {

// Forms of a page as gumbo sees them, each with the names of its fields.
QList<QStringList> gumboForms(const QByteArray &html)
{
    QList<QStringList> forms;
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(), size_t(html.size()));
    std::function<void(GumboNode *, QStringList *)> walk = [&](GumboNode *node, QStringList *form) {
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            return;
        const GumboElement &e = node->v.element;
        if (e.tag == GUMBO_TAG_FORM) {
            forms.append(QStringList());
            form = &forms.last();
        } else if (form && (e.tag == GUMBO_TAG_INPUT || e.tag == GUMBO_TAG_SELECT || e.tag == GUMBO_TAG_TEXTAREA)) {
            const GumboAttribute *name = gumbo_get_attribute(&e.attributes, "name");
            form->append(name ? QString::fromUtf8(name->value) : QString());
        }
        for (unsigned i = 0; i < e.children.length; ++i) {
            const qsizetype index = form ? forms.size() - 1 : -1;
            walk(static_cast<GumboNode *>(e.children.data[i]), index >= 0 ? &forms[index] : nullptr);
        }
    };
    walk(output->root, nullptr);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return forms;
}

QList<QStringList> ourForms(const QString &page)
{
    QList<QStringList> forms;
    for (const TFormEntry &form : ParseFormList(page).Forms) {
        QStringList names;
        for (const TFieldEntry &field : AnalyseForm(form.Text, QString()).Fields)
            names << field.Name;
        forms << names;
    }
    return forms;
}

} // namespace

TEST(FormAnalysis, FindsTheFormsAndFieldsABrowserSees)
{
    const char *pages[] = {
        test::kSubmissionPage,
        "<html><body><p>No form here, just a platform.</p></body></html>",
        "<form action=a><input name=x><form action=b><input name=y></form><input name=z>",
        "<FORM action=\"/a\"><INPUT NAME=\"one\"><Select name=two><option>a</select></FORM>"
        "<form action=/b method=post><textarea name=three></textarea></form>",
        "<form><input name=\"quoted > bracket\"><input name='single'></form><form><!-- <input name=hidden> --></form>",
        "<script>var s = '<form><input name=no>';</script><form id=f><input name=yes></form>",
        "</form><form action=x><input name=after></form>",
    };
    for (const char *page : pages) {
        SCOPED_TRACE(page);
        EXPECT_EQ(ourForms(QString::fromUtf8(page)), gumboForms(page));
    }
}

TEST(FormAnalysis, ReadsTheSubmissionFormWhole)
{
    const TFormList list = ParseFormList(QString::fromUtf8(test::kSubmissionPage));
    ASSERT_TRUE(list.HasTitle);
    EXPECT_EQ(list.Title, QStringLiteral("Add your site & more"));
    ASSERT_EQ(list.Forms.size(), 2);
    EXPECT_EQ(list.Forms.at(0).Name, QStringLiteral("search"));
    const TFormEntry &form = list.Forms.at(1);
    EXPECT_EQ(form.Number, 2);
    EXPECT_EQ(form.Name, QStringLiteral("addurl"));

    const TFormAnalysis a = AnalyseForm(form.Text, QStringLiteral("http://127.0.0.1:8080/dir/submit.html"));
    EXPECT_EQ(a.Method, QStringLiteral("P"));
    EXPECT_EQ(a.Action, QStringLiteral("add.cgi?mode=1"));
    EXPECT_EQ(a.ResolvedAction, QStringLiteral("http://127.0.0.1:8080/dir/add.cgi?mode=1"));
    // Decoded from the page, then encoded for the request.
    EXPECT_EQ(a.HiddenParameters, QStringLiteral("sid=a%26b+c&lang=de"));
    EXPECT_TRUE(a.HasRadio);
    ASSERT_EQ(a.Fields.size(), 11);
    const TFieldEntry &title = a.Fields.at(2);
    EXPECT_EQ(title.Name, QStringLiteral("site_title"));
    EXPECT_EQ(title.MaxLength, QStringLiteral("60"));
    EXPECT_EQ(title.Size, QStringLiteral("40"));
    // An attribute's name inside another attribute's value is not the attribute.
    const TFieldEntry &faction = a.Fields.at(4);
    EXPECT_EQ(faction.Value, QStringLiteral("x action=y"));
    EXPECT_EQ(faction.Type, QStringLiteral("text"));
    EXPECT_EQ(a.Fields.at(5).Name, QStringLiteral("a_very_long_field_name_beyond_thirty_chars"));
    EXPECT_EQ(FieldNameInEngine(a.Fields.at(5)), QStringLiteral("a_very_long_field_name_beyond_thirty_chars;1000"));
    const TFieldEntry &cat = a.Fields.at(8);
    EXPECT_TRUE(cat.IsSelect);
    EXPECT_EQ(cat.OptionTexts, (QStringList{QStringLiteral("-- choose --"), QStringLiteral("Computers & Internet"),
                                            QStringLiteral("Business"), QStringLiteral("Arts and Crafts"),
                                            QStringLiteral("Travel")}));
    EXPECT_EQ(cat.OptionValues,
              (QStringList{QString(), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("Travel")}));
    // Fields keep the order of their tags.
    for (int i = 1; i < a.Fields.size(); ++i)
        EXPECT_LT(a.Fields.at(i - 1).Position, a.Fields.at(i).Position);
}

TEST(FormAnalysis, HeaderCases)
{
    struct Case {
        const char *form;
        const char *method;
        const char *action;
    };
    const Case cases[] = {
        {"<form action=\"/x\"><input name=action></form>", "", "http://h/x"},
        {"<form method=GET action='q.php'>", "G", "http://h/d/q.php"},
        {"<form><input name=a></form>", "", "http://h/d/p.html"}, // the form goes to its own page
        {"<form method=\"dialog\" action=\"https://other.example/add\">", "", "https://other.example/add"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        const TFormAnalysis a = AnalyseForm(QString::fromUtf8(c.form), QStringLiteral("http://h/d/p.html"));
        ASSERT_TRUE(a.FormFound);
        EXPECT_EQ(a.Method, QLatin1String(c.method));
        EXPECT_EQ(a.ResolvedAction, QLatin1String(c.action));
    }
    EXPECT_FALSE(AnalyseForm(QStringLiteral("<p>no form</p>"), QString()).FormFound);
    // Without a page address the action stays as written.
    EXPECT_EQ(AnalyseForm(QStringLiteral("<form action=add.cgi>"), QString()).ResolvedAction, QStringLiteral("add.cgi"));
}

TEST(FormAnalysis, StopsAtTheLimits)
{
    QString page;
    for (int i = 0; i < kMaxForms + 2; ++i)
        page += QStringLiteral("<form action=/%1></form>").arg(i);
    const TFormList list = ParseFormList(page);
    EXPECT_TRUE(list.TooMany);
    EXPECT_EQ(list.Forms.size(), kMaxForms);
    // A form that is never closed is not listed.
    const TFormList unclosed = ParseFormList(QStringLiteral("<form name=a><input name=x></form><form name=b><input name=y>"));
    ASSERT_EQ(unclosed.Forms.size(), 1);
    EXPECT_EQ(unclosed.Forms.at(0).Name, QStringLiteral("a"));

    QString form = QStringLiteral("<form>");
    for (int i = 0; i < kMaxFields + 5; ++i)
        form += QStringLiteral("<input name=f%1>").arg(i);
    const TFormAnalysis a = AnalyseForm(form, QString());
    EXPECT_TRUE(a.TooManyFields);
    EXPECT_EQ(a.Fields.size(), kMaxFields);
    EXPECT_FALSE(a.TooManyEntries);

    // A hostile page: fields and options together end the scan at the limit.
    QString hostile = QStringLiteral("<form><input name=first><select name=cat>");
    for (int i = 0; i < 20000; ++i)
        hostile += QStringLiteral("<option value=%1>Option %1").arg(i);
    hostile += QStringLiteral("</select><input name=after></form>");
    const TFormAnalysis h = AnalyseForm(hostile, QString());
    EXPECT_TRUE(h.TooManyEntries);
    ASSERT_EQ(h.Fields.size(), 2);
    EXPECT_EQ(h.Fields.at(1).OptionValues.size(), kMaxFieldsAndOptions - 2);
    EXPECT_EQ(h.Fields.at(1).OptionTexts.last(), QStringLiteral("Option %1").arg(kMaxFieldsAndOptions - 3));
    // Options outside any list count too.
    QString stray = QStringLiteral("<form>");
    for (int i = 0; i < kMaxFieldsAndOptions + 1; ++i)
        stray += QStringLiteral("<option>x");
    EXPECT_TRUE(AnalyseForm(stray + QStringLiteral("<input name=late></form>"), QString()).TooManyEntries);
}

TEST(FormAnalysis, TagsThatNeverEnd)
{
    // A tag that finds no ">" is passed over and the reading goes on after
    // its "<": an unclosed quote hides nothing that follows.
    const TFormList quoted = ParseFormList(QStringLiteral("<p title=\"oops><form name=f><input name=x></form>"));
    ASSERT_EQ(quoted.Forms.size(), 1);
    EXPECT_EQ(quoted.Forms.at(0).Name, QStringLiteral("f"));
    const TFormAnalysis fields =
        AnalyseForm(QStringLiteral("<form><input name=a value=\"x><input name=b></form>"), QString());
    ASSERT_EQ(fields.Fields.size(), 1);
    EXPECT_EQ(fields.Fields.at(0).Name, QStringLiteral("b"));

    // Each reading looks at every character a few times at most: read tag by
    // tag, a page would be read once per "<". Bounded on a small page first, so
    // that a reader gone quadratic fails at once instead of taking minutes below.
    const QString form = QStringLiteral("<title>T</title><form name=f><input name=x><input name=y></form>");
    const QStringList units = {QStringLiteral("a<b "), QStringLiteral("<a x=\""), QStringLiteral("<i<")};
    for (const QString &unit : units) {
        const QString flood = unit.repeated(16 * 1024 / int(unit.size()));
        for (const QString &page : {form + flood, flood + form}) {
            const qint64 before = TagCharactersRead();
            const TFormList list = ParseFormList(page);
            ASSERT_EQ(list.Forms.size(), 1);
            AnalyseForm(list.Forms.at(0).Text + flood, QString());
            const qint64 work = TagCharactersRead() - before;
            const qint64 read = page.size() + list.Forms.at(0).Text.size() + flood.size();
            ASSERT_GE(work, read);
            ASSERT_LE(work, 12 * read) << qPrintable(unit) << ": characters read per character " << work / read;
        }
    }

    // 256 KB of tags that never end, before and after a form: the "<b" of a
    // flood before the form runs up to the title's ">", so the title is lost
    // and the form is not.
    for (const QString &unit : units) {
        SCOPED_TRACE(qPrintable(unit));
        const QString flood = unit.repeated(256 * 1024 / int(unit.size()));
        const TFormList after = ParseFormList(form + flood);
        EXPECT_TRUE(after.HasTitle);
        ASSERT_EQ(after.Forms.size(), 1);
        const TFormList before = ParseFormList(flood + form);
        ASSERT_EQ(before.Forms.size(), 1);
        EXPECT_EQ(before.Forms.at(0).Name, QStringLiteral("f"));
        const TFormAnalysis a = AnalyseForm(before.Forms.at(0).Text + flood, QString());
        ASSERT_EQ(a.Fields.size(), 2);
        EXPECT_EQ(a.Fields.at(1).Name, QStringLiteral("y"));
    }
    EXPECT_FALSE(ParseFormList(QStringLiteral("a<b ").repeated(1000) + QStringLiteral("<title>T</title>")).HasTitle);
}

TEST(FormAnalysis, GuessesFieldsByName)
{
    const QList<QPair<const char *, int>> cases = {
        {"user_email", 13}, {"zipcode", 19}, {"key_3", 33},  {"Anrede", 10}, {"shortdesc", 20}, {"KEY10", 40},
        {"EMAIL", 13},      {"name", 28},    {"lname", 9},   {"fname", 8},   {"site_title", 1}, {"url", 2},
        {"tel", 21},        {"hotel", 0},    {"category", 7}, {"", 0},       {"xyz", 0},        {"keywords", 3},
    };
    for (const auto &[name, number] : cases)
        EXPECT_EQ(GuessFieldNumber(QString::fromLatin1(name)), number) << name;

    QList<TFieldEntry> fields(3);
    fields[0].Name = QStringLiteral("email");
    fields[1].Name = QStringLiteral("url");
    fields[1].FieldNo = 4; // set by the user: stays
    fields[2].Name = QStringLiteral("   ");
    GuessFields(fields);
    EXPECT_EQ(fields[0].FieldNo, 13);
    EXPECT_EQ(fields[1].FieldNo, 4);
    EXPECT_EQ(fields[2].FieldNo, 0);
    fields[2].FieldNo = 5; // a blank name is never stored
    fields[0].MaxLength = QStringLiteral("80");
    const QList<FieldRow> rows = MappedFieldRows(fields);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].FeldNameInEngine, QStringLiteral("email;80"));
    EXPECT_EQ(rows[1].FeldNameInEngine, QStringLiteral("url;"));
    EXPECT_EQ(FieldNumberLabels().size(), 49);
}

// The user maps a form field by its label; what a submission then sends is
// the value of the number behind it. Two entries of the same label send the
// same value, and an entry sends an e-mail address exactly when it says so.
TEST(FormAnalysis, EachFieldLabelSaysWhatItSends)
{
    const TProjektDetails details = completeDetails();
    const QStringList &labels = FieldNumberLabels();
    for (int n = 0; n < labels.size(); ++n) {
        const QString value = GetFieldValue(n, details, QStringLiteral("cat"));
        EXPECT_EQ(labels.at(n).contains(QStringLiteral("E-Mail")), value.contains(QLatin1Char('@')))
            << n << ' ' << labels.at(n).toStdString() << ": " << value.toStdString();
        for (int m = n + 1; m < labels.size(); ++m) {
            if (labels.at(m) == labels.at(n))
                EXPECT_EQ(GetFieldValue(m, details, QStringLiteral("cat")), value) << labels.at(n).toStdString();
        }
    }
}

TEST(FormAnalysis, DecodesCharacterReferences)
{
    const QList<QPair<const char *, QString>> cases = {
        {"a&amp;b", QStringLiteral("a&b")},
        {"&lt;&gt;&quot;", QStringLiteral("<>\"")},
        {"caf&eacute;", QStringLiteral("café")},
        {"&#228;&#xFC;", QStringLiteral("äü")},
        {"&unknown; & &#0; &#x110000;", QStringLiteral("&unknown; & &#0; &#x110000;")},
        {"&amp", QStringLiteral("&")},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(DecodeHtmlText(QString::fromUtf8(in)), out) << in;
}
