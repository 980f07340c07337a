/*
 * Runs the report print dialog over a fake report view and checks the PDF it writes, read back
 * with the poppler tools. The `run` helper hooks `OnShowForm`, where a test changes the form and
 * the click on OK is queued, so the click arrives once the dialog's event loop is running. The
 * fake view notes each data request as "view/grouping/selectedOnly", which shows what the dialog
 * made of its controls. One further test hands data straight to `PrintReportView`, and those
 * without the fixture do their own setup.
 */
#include "submission/ovcrvpdg.h"

#include "common/stringtable.h"
#include "submission/reportviewprint.h"
#include "support/messagerecorder.h"
#include "support/pdfpeers.h"
#include "support/screenshot.h"
#include "ui/uitest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// Two views over numbered rows: "Flat" and "Grouped" (by tens).
class FakeReportView : public IReportView
{
public:
    explicit FakeReportView(int rows)
        : m_rows(rows)
    {
    }
    QStringList ViewTitles() const override { return {QStringLiteral("Flat"), QStringLiteral("Grouped")}; }
    // The dialog opens on this view, so a test that wants groups has to switch `ViewCombo` to 1
    // first.
    int CurrentViewIndex() const override { return 0; }
    bool ViewHasGroups(int view) const override { return view == 1; }
    bool MultipleSelection() const override { return true; }
    TReportPrintData PrintData(int view, int grouping, bool selectedOnly) const override
    {
        // Collapsing all groups of the second view without a selection gives "1/2/0"; the bool is
        // written as 0 or 1.
        calls << QStringLiteral("%1/%2/%3").arg(view).arg(grouping).arg(selectedOnly);
        TReportPrintData data;
        data.title = QStringLiteral("Status report: ") + ViewTitles().at(view);
        data.headers = {QStringLiteral("Service"), QStringLiteral("Code")};
        data.widths = {200, 60};
        for (int i = 0; i < m_rows; ++i) {
            // "Flat" opens a single untitled group before its first row, "Grouped" a new one at
            // each multiple of ten. 30 rows thus give Group0 to Group2. Row 0 opens a group in
            // either view, so `last()` below has one to append to.
            if ((view == 0 && data.groups.isEmpty()) || (view == 1 && i % 10 == 0)) {
                TReportPrintData::Group group;
                if (view == 1)
                    group.title = QStringLiteral("Group%1").arg(i / 10);
                // Grouping 2 means collapsed. Expanding gives 1 and keeping the current state
                // gives 0, and neither collapses anything here.
                group.collapsed = view == 1 && grouping == 2;
                data.groups.append(group);
            }
            data.groups.last().rows << QStringList{QStringLiteral("Service%1").arg(i), QString::number(200 + i)};
        }
        return data;
    }
    // Mutable because `PrintData` is const in the interface but still has to note its calls.
    mutable QStringList calls;

private:
    int m_rows;
};

class PrintDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in `SetUp` also keeps the test body from running, so no test meets a dialog
        // that was not set up.
        if (!test::HavePoppler())
            GTEST_SKIP() << "poppler-utils is not installed; scripts/packages installs it";
        dialog.Caption = QStringLiteral("Print status report");
        dialog.ReportView = &view;
        dialog.Font = QFont(QStringLiteral("DejaVu Sans"), 9);
        // Replaces the file chooser, which would otherwise open and wait for a user.
        dialog.ChoosePdfFile = [this](QWidget *) { return pdf; };
    }

    // Runs the dialog: setup changes the form, then OK is pressed (and
    // Abort right after it when abort is set).
    bool run(const std::function<void(TOvcfrmRptVwPrintDlg &)> &setup, bool abort = false)
    {
        // The lambda refers to the parameters of `run`, so it is valid until this call returns.
        // The next call to `run` installs a new one.
        dialog.OnShowForm = [&](TOvcfrmRptVwPrintDlg &form) {
            form.PrinterCombo->setCurrentText(TOvcfrmRptVwPrintDlg::PdfPrinterName());
            if (setup)
                setup(form);
            // A direct click would come while the form is still being shown. The queued one waits
            // for the event loop.
            QMetaObject::invokeMethod(form.OKBtn, &QPushButton::click, Qt::QueuedConnection);
            // Queued behind OK, so it is delivered after printing was asked for. The abort test
            // relies on it arriving while pages are still to come.
            if (abort)
                QMetaObject::invokeMethod(form.AbortBtn, &QPushButton::click, Qt::QueuedConnection);
        };
        return dialog.Execute(nullptr);
    }

    QTemporaryDir dir;
    // Uses `dir`, which therefore has to be declared before it. In the same way `view` stands
    // before the dialog that points to it.
    QString pdf = dir.filePath(QStringLiteral("status.pdf"));
    FakeReportView view{30};
    TOvcRvPrintDialog dialog;
};

} // namespace

TEST_F(PrintDialog, PrintsTheRowsOfTheChosenViewToAPdfFile)
{
    ASSERT_TRUE(run({}));
    const QString text = test::PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Status report: Flat"))) << text.toStdString();
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(text.contains(QStringLiteral("Service%1").arg(i))) << i;
    EXPECT_EQ(test::PdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    // The size reads like "595 x 842 pts", so after splitting at spaces the width is at 0 and the
    // height at 2.
    const QStringList size = test::PdfInfo(pdf, QStringLiteral("Page size")).split(u' ');
    ASSERT_GE(size.size(), 3);
    EXPECT_LT(size.at(0).toDouble(), size.at(2).toDouble()); // portrait

    ASSERT_TRUE(run([](TOvcfrmRptVwPrintDlg &form) {
        form.ViewCombo->setCurrentIndex(1);
        form.CollapseAll->setChecked(true);
        form.Landscape->setChecked(true);
    }));
    const QString collapsed = test::PdfText(pdf);
    // A collapsed group prints its title with the number of its rows, here the ten rows 20 to 29,
    // and none of the rows themselves.
    EXPECT_TRUE(collapsed.contains(QStringLiteral("Group2 (10)"))) << collapsed.toStdString();
    EXPECT_FALSE(collapsed.contains(QStringLiteral("Service1")));
    const QStringList landscape = test::PdfInfo(pdf, QStringLiteral("Page size")).split(u' ');
    ASSERT_GE(landscape.size(), 3);
    EXPECT_GT(landscape.at(0).toDouble(), landscape.at(2).toDouble());
    EXPECT_EQ(view.calls.last(), QStringLiteral("1/2/0"));
}

TEST_F(PrintDialog, AbortStopsAfterTheCurrentPage)
{
    // 400 rows fill more than three pages, so a result of one page can come from the abort alone.
    // The dialog points to this local view and must not be executed once the test is over.
    FakeReportView many(400);
    dialog.ReportView = &many;
    // An aborted print still returns true, and the page already printed stays in the file.
    EXPECT_TRUE(run({}, true));
    EXPECT_EQ(test::PdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    const QString text = test::PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Service0")));
    EXPECT_FALSE(text.contains(QStringLiteral("Service399")));

    // Without Abort every page comes out.
    EXPECT_TRUE(run({}));
    EXPECT_GT(test::PdfInfo(pdf, QStringLiteral("Pages")).toInt(), 3);
    EXPECT_TRUE(test::PdfText(pdf).contains(QStringLiteral("Service399")));
}

TEST_F(PrintDialog, AbortSetsTheCaptionAndGroupingFollowsTheView)
{
    TOvcfrmRptVwPrintDlg form(view, dialog.Options);
    form.Abort();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Aborting..."));
    EXPECT_FALSE(form.GroupControl->isEnabled()); // "Flat" has no groups
    form.ViewCombo->setCurrentIndex(1);
    EXPECT_TRUE(form.GroupControl->isEnabled());
    form.ExpandAll->setChecked(true);
    // Checks the numbers that reach `PrintData` as its grouping: 1 for expanding and 0 for the
    // current state.
    EXPECT_EQ(form.GroupingMode(), 1);
    form.UseCurrent->setChecked(true);
    EXPECT_EQ(form.GroupingMode(), 0);
    EXPECT_TRUE(form.HelpBtn->isHidden());
}

// "Selected only" counts only when its box is there to be seen and used.
TEST_F(PrintDialog, SelectedOnlyIsHonouredOnlyWhenTheBoxIsShown)
{
    // The preset asks for the selection only, but the options leave its box out, so the request
    // must still end in 0. With the box added below, the same preset gives 1.
    dialog.SelectedOnlyPreset = true;
    dialog.Options = rdShowPrinterCombo | rdShowViewCombo | rdShowGroupControl;
    ASSERT_TRUE(run({}));
    EXPECT_EQ(view.calls.last(), QStringLiteral("0/0/0"));

    dialog.Options |= rdShowSelectedCheckbox;
    ASSERT_TRUE(run([](TOvcfrmRptVwPrintDlg &form) {
        // Setup runs before `run` queues the click on OK, so the picture is taken first, while the
        // form is still open.
        QMetaObject::invokeMethod(
            &form, [&form] { test::saveScreenshot(&form, QStringLiteral("ovcrvpdg")); }, Qt::QueuedConnection);
    }));
    EXPECT_EQ(view.calls.last(), QStringLiteral("0/0/1"));
}

TEST(PrintDialogSetup, WithoutAReportViewItSaysSo)
{
    test::MessageRecorder messages;
    TOvcRvPrintDialog dialog;
    EXPECT_FALSE(dialog.Execute(nullptr));
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Print dialog's Report view property not assigned")});
}

// Cancel closes the dialog, Abort stops a print under way: two words in
// every language, or the German dialog shows "Abbrechen" twice.
TEST(PrintDialogSetup, CancelAndAbortReadDifferentlyInEveryLanguage)
{
    const StringTable st(QStringLiteral("ovcrvpdg"));
    // The language is passed along with each lookup, so the active language is not touched and
    // needs no restoring.
    for (int language : {LangEnglish, LangGerman, LangFrench})
        EXPECT_NE(st.text(QStringLiteral("Cancel"), language), st.text(QStringLiteral("Abort"), language)) << language;
}

TEST_F(PrintDialog, PreviewLeavesTheDialogOpen)
{
    bool previewed = false;
    dialog.OnShowForm = [&](TOvcfrmRptVwPrintDlg &form) {
        form.ViewCombo->setCurrentIndex(1);
        form.ExpandAll->setChecked(true);
        // The handlers are nested because two modal windows follow each other. The first is the
        // preview; before closing it, the second handler is queued for the dialog that comes back
        // and cancels it. Were the form itself met first, `previewed` would stay false.
        test::onNextModal([&](QWidget *preview) {
            previewed = preview != &form;
            test::onNextModal([](QWidget *back) { static_cast<QDialog *>(back)->reject(); });
            static_cast<QDialog *>(preview)->reject();
        });
        QMetaObject::invokeMethod(form.PreviewBtn, &QPushButton::click, Qt::QueuedConnection);
    };
    EXPECT_FALSE(dialog.Execute(nullptr)); // left with Cancel after the preview
    EXPECT_TRUE(previewed);
    EXPECT_EQ(view.calls.last(), QStringLiteral("1/1/0"));
}

// The last column holds the message, the longest text of a row: it takes the
// rest of the page and wraps, so the printed report keeps all of it.
TEST(ReportPrint, TheLastColumnWrapsInsteadOfCuttingTheMessage)
{
    if (!test::HavePoppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    TReportPrintData data;
    data.title = QStringLiteral("Report");
    data.headers = {QStringLiteral("Service"), QStringLiteral("Message")};
    // The second width is far too small for the message. A column held to it would lose the end of
    // the text, so finding "lastword" proves that the text wrapped.
    data.widths = {150, 120};
    QString message = QStringLiteral("The server answered with status 503 (Service Unavailable)");
    for (int i = 0; i < 6; ++i)
        message += QStringLiteral(" and then again with word%1").arg(i);
    message += QStringLiteral(" lastword");
    // One untitled, expanded group with two rows. The short second row shows that printing goes on
    // after a row of several lines.
    data.groups = {{QString(), false, {{QStringLiteral("Alpha"), message}, {QStringLiteral("Beta"), QStringLiteral("OK")}}}};
    ASSERT_EQ(PrintReportView(printer, data, QFont(QStringLiteral("DejaVu Sans"), 9), [](int) { return false; },
                              QStringLiteral("Page %s")),
              1);
    const QString text = test::PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("lastword"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("word3"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Beta"))) << text.toStdString();
}
