/*
 * Checks how a submission report becomes the status list and what the user can do with that list.
 * A TStatusbericht holds one entry per service with its result code; BuildStatusView turns it into
 * groups of rows, and TStatusView displays them, opens saved replies and the last report, and
 * prints. The widget tests call SetProject and then RefreshStatusView before they read the tree or
 * press a button. Several tests replace process-wide state, such as the UrlOpener launcher or
 * RunStatusReport, and must reset whatever refers to their local variables before they end.
 */
#include "common/urlopener.h"
#include "data/projectdata.h"
#include "shell/statusview.h"
#include "shell/engine/statusviewmodel.h"
#include "submission/ovcrvpdg.h"
#include "submission/statusberichtunit.h"
#include "support/messagerecorder.h"
#include "support/pdfpeers.h"
#include "support/tempdataroot.h"
#include "support/screenshot.h"
#include "ui/helptopic.h"
#include "common/stringtable.h"
#include "ui/detailerklaerungunit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>
#include <QTextEdit>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace vt;

namespace {

// Builds a report from pairs of service name and result code, in the given order. Other details
// keep their defaults, so a test that needs a reply page sets it afterwards.
TStatusbericht report(std::initializer_list<std::pair<const char *, int>> entries)
{
    TStatusbericht r;
    for (const auto &[name, code] : entries) {
        TStatusberichtItem &item = r.Add();
        item.Suchdienst = QString::fromLatin1(name);
        item.Details.Fehlercode = code;
    }
    return r;
}

// Two entries with code 200 and one with 500, so grouping by code yields one group of two and one
// of a single row.
TStatusbericht report_entries()
{
    return report({{"Alpha", 200}, {"Broken", 500}, {"Gamma", 200}});
}

// Flattens groups into strings that are easy to compare: a titled group becomes "200:A,E", and a
// group without a title just "A,E". Order is preserved on both levels, so the comparisons check
// the sorting too.
QStringList names(const QList<StatusGroup> &groups)
{
    QStringList out;
    for (const StatusGroup &g : groups) {
        QStringList rows;
        for (const StatusRow &r : g.rows)
            rows << r.service;
        out << (g.title.isEmpty() ? rows.join(QLatin1Char(',')) : g.title + QLatin1Char(':') + rows.join(QLatin1Char(',')));
    }
    return out;
}

} // namespace

// Codes from 0 to 399 count as success; negative codes and those from 400 up count as failure. The
// table tests both edges, -1 against 0 and 399 against 400.
TEST(StatusView, SuccessRule)
{
    const struct {
        int code;
        bool success;
    } cases[] = {{-1, false}, {0, true}, {1, true}, {200, true}, {302, true}, {399, true}, {400, false}, {404, false}, {599, false}};
    for (const auto &c : cases)
        EXPECT_EQ(SubmissionSucceeded(c.code), c.success) << c.code;
}

TEST(StatusView, FiveViews)
{
    // B (-1) and D (404) fail, while A, C and E succeed, C with code 0. The services that share a
    // result are not neighbours, so the views have to collect them; inside a group they keep the
    // report's order, as in "200:A,E".
    const TStatusbericht r = report({{"A", 200}, {"B", -1}, {"C", 0}, {"D", 404}, {"E", 200}});
    const QString yes = QStringLiteral("Ja"), no = QStringLiteral("Nein");
    EXPECT_EQ(names(BuildStatusView(r, StatusView::Standard, yes, no)), QStringList({QStringLiteral("A,B,C,D,E")}));
    EXPECT_EQ(names(BuildStatusView(r, StatusView::Statuscode, yes, no)),
              QStringList({QStringLiteral("-1:B"), QStringLiteral("0:C"), QStringLiteral("200:A,E"), QStringLiteral("404:D")}));
    EXPECT_EQ(names(BuildStatusView(r, StatusView::Erfolg, yes, no)),
              QStringList({QStringLiteral("Nein:B,D"), QStringLiteral("Ja:A,C,E")}));
    EXPECT_EQ(names(BuildStatusView(r, StatusView::Nur_Erfolgreiche_Anmeldungen, yes, no)),
              QStringList({QStringLiteral("A,C,E")}));
    EXPECT_EQ(names(BuildStatusView(r, StatusView::Nur_fehlgeschlagene_Anmeldungen, yes, no)),
              QStringList({QStringLiteral("B,D")}));
    // Row 1 is B with code -1. Its text is the caller's own word for no, so the builder needs no
    // language of its own.
    EXPECT_EQ(BuildStatusView(r, StatusView::Standard, yes, no).first().rows.at(1).successText, no);
}

TEST(StatusView, ShowsProjectOrRunAndOpensOnlySavedHtmlPages)
{
    test::MessageRecorder messages;
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("reply.htm"));
    QFile f(page);
    // An empty file is enough, as the reply page only has to exist under an HTML name.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    TVTProjectData project;
    // One entry for each outcome of a double click: a page that exists, a page that is gone, a
    // file that is not HTML, and a failed submission. Only the first may open; each of the others
    // must give one message, in this order.
    project.Status = report({{"Ok", 200}, {"Gone", 200}, {"Script", 200}, {"Failed", 500}});
    project.Status.GetItem(0).Details.PfadAntwortSeite = page;
    project.Status.GetItem(1).Details.PfadAntwortSeite = dir.filePath(QStringLiteral("deleted.htm"));
    // A file that normally exists, so the refusal has to come from its type and not from its
    // absence.
    project.Status.GetItem(2).Details.PfadAntwortSeite = QStringLiteral("/bin/sh");
    TStatusbericht run = report({{"RunOnly", 200}});
    TStatusbericht *saved = RunStatusReport;
    // The global now points to a local variable, so the saved pointer must be put back before the
    // test ends.
    RunStatusReport = &run;

    QList<QUrl> opened;
    UrlOpener::instance().setLauncher([&](const QUrl &u) {
        opened << u;
        return true;
    });
    TStatusView view;
    view.SetProject(&project);
    view.RefreshStatusView();
    QTreeWidget *tree = view.OvcDataReportViewStatus;
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    for (int i = 0; i < 4; ++i) {
        tree->setCurrentItem(tree->topLevelItem(i));
        view.OvcDataReportViewStatusDblClick();
    }
    EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(page)}));
    ASSERT_EQ(messages.texts.size(), 3);
    EXPECT_TRUE(messages.texts.at(0).contains(QStringLiteral("deleted.htm")));
    EXPECT_TRUE(messages.texts.at(1).contains(QStringLiteral("not an HTML file")));
    EXPECT_TRUE(messages.texts.at(2).contains(QStringLiteral("failed submission")));

    // The tree switches from the project's four entries to the single one of the run, without
    // another call of RefreshStatusView.
    view.SetOnlyCurrentSubmissions(true);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(1), QStringLiteral("RunOnly"));
    // The filter keeps working in another language: it decides by the code.
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    view.SetOnlyCurrentSubmissions(false);
    view.SetCurrentView(StatusView::Nur_Erfolgreiche_Anmeldungen);
    // Three of the project's entries have code 200 and the one with 500 drops out. The rows now
    // say "Ja", so a filter comparing with the English word would find none.
    EXPECT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Ja"));
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    RunStatusReport = saved;
    // The earlier launcher holds a reference to the local list of opened addresses, so it is
    // replaced before that list goes away.
    UrlOpener::instance().setLauncher([](const QUrl &) { return true; });
}

// The status view's commands: "RTF report" opens the last report of the run
// in the editor, "Print" prints the list as the view shows it.
TEST(StatusView, OpensTheLastReportAndPrintsTheListToAPdfFile)
{
    test::MessageRecorder messages;
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("Report no. 3.rtf"));
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1\\ansi Submission report\\par Alpha, Code: 200}");
    f.close();
    const QString savedLast = GlobaleVariablen.PfadLetzterRTFBericht;
    GlobaleVariablen.PfadLetzterRTFBericht = report;
    HintShownThisRun[10] = true; // the RTF hint was seen already

    TVTProjectData project;
    project.Status = report_entries();
    TStatusView view;
    view.SetProject(&project);
    view.RefreshStatusView();
    QString opened;
    // The hook gets the editor before its event loop runs. The queued call therefore waits until
    // the editor is open, then reads its text and closes it; without the close, the click below
    // would not return.
    view.OnEditorCreated = [&](tfrmstatusbericht &editor) {
        QMetaObject::invokeMethod(
            &editor, [&] {
                opened = editor.RichEdit1->toPlainText();
                editor.close();
            },
            Qt::QueuedConnection);
    };
    ASSERT_TRUE(view.btnRTFBericht->isEnabled());
    view.btnRTFBericht->click();
    EXPECT_EQ(opened, QStringLiteral("Submission report\nAlpha, Code: 200"));
    GlobaleVariablen.PfadLetzterRTFBericht = savedLast;

    // The report part has already been checked at this point; only the print part needs the tools
    // that read a PDF.
    if (!test::HavePoppler())
        GTEST_SKIP() << "poppler-utils is not installed; scripts/packages installs it";
    const QString pdf = dir.filePath(QStringLiteral("status.pdf"));
    view.SetCurrentView(StatusView::Statuscode);
    // The groups are sorted by code, so item 0 is 200. The print follows the screen: a collapsed
    // group appears as "+ 200 (2)" without its rows, and an open one as "- 500 (1)" with Broken
    // below it.
    view.OvcDataReportViewStatus->topLevelItem(0)->setExpanded(false); // code 200 collapsed on screen
    // Takes the place of the file dialog, which would otherwise wait for a user.
    view.OvcRvPrintDialog1->ChoosePdfFile = [&](QWidget *) { return pdf; };
    view.OvcRvPrintDialog1->OnShowForm = [](TOvcfrmRptVwPrintDlg &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Print status report"));
        EXPECT_TRUE(form.Portrait->isChecked());
        form.PrinterCombo->setCurrentText(TOvcfrmRptVwPrintDlg::PdfPrinterName());
        // The click is queued because this hook runs before the dialog's event loop; OK is pressed
        // once the dialog is running.
        QMetaObject::invokeMethod(form.OKBtn, &QPushButton::click, Qt::QueuedConnection);
    };
    ASSERT_TRUE(view.btnDrucken->isEnabled());
    view.btnDrucken->click();
    const QString text = test::PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Status report: Status code"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("+ 200 (2)")));
    // Alpha has code 200 and belongs to the collapsed group, so its name must not reach the paper.
    EXPECT_FALSE(text.contains(QStringLiteral("Alpha")));
    EXPECT_TRUE(text.contains(QStringLiteral("- 500 (1)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Broken")));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'\n').toStdString();
}

// The print dialog's Help button and F1 open the printing topic.
TEST(StatusView, PrintDialogHelpsByButtonAndF1)
{
    test::TempDataRoot root; // the help pages are copied there
    QStringList opened;
    UrlOpener::instance().setLauncher([&](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    TVTProjectData project;
    project.Status = report_entries();
    TStatusView view;
    view.SetProject(&project);
    view.RefreshStatusView();
    bool shown = false;
    view.OvcRvPrintDialog1->OnShowForm = [&](TOvcfrmRptVwPrintDlg &form) {
        // Queued so that the steps run in the open dialog, where the button is visible and the
        // window can become active.
        QMetaObject::invokeMethod(
            &form, [&] {
                shown = true;
                EXPECT_TRUE(form.HelpBtn->isVisible());
                test::saveScreenshot(&form, QStringLiteral("print_dialog"));
                form.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
                // F1 goes to the control that has the focus, as it would for a user, or to the
                // dialog itself if none has it.
                QTest::keyClick(form.focusWidget() ? form.focusWidget() : &form, Qt::Key_F1);
                EXPECT_EQ(opened.size(), 1);
                form.HelpBtn->click();
                // Leaves the dialog without printing, which lets the click on the print button
                // return.
                form.reject();
            },
            Qt::QueuedConnection);
    };
    view.btnDrucken->click();
    EXPECT_TRUE(shown);
    const QString page = QUrl::fromLocalFile(HelpPagePath(2091, LangEnglish)).toString();
    // Both ways must lead to the same page, so the address is expected twice: first from F1, then
    // from the button.
    EXPECT_EQ(opened, (QStringList{page, page}));
    // An empty launcher replaces the one that refers to the local list.
    UrlOpener::instance().setLauncher({});
}
