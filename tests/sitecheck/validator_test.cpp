#include "common/inifile.h"
#include "sitecheck/checkini.h"
#include "sitecheck/engine/filelist.h"
#include "sitecheck/texteditor.h"
#include "sitecheck/valmain.h"
#include "sitecheck/valoptions.h"
#include "support/messagerecorder.h"
#include "support/tempdataroot.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::MessageRecorder;
using vt::test::TempDataRoot;

namespace {

// Editor settings go to a temporary native store while a test runs.
struct TempSettings {
    QTemporaryDir dir;
    TempSettings()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        std::unique_ptr<QSettings>(TfrmTextEditor::OpenSettings())->remove(QString());
    }
};

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

void CompleteChecks(const QString &version)
{
    IniFile ini(CheckIniPath());
    TValidatorOptions o;
    o.CompleteCheck();
    o.HTMLVersion = version;
    WriteValidatorOptions(ini, o);
    ini.save();
    ValidatorState().Restore();
}

} // namespace

TEST(Validator, OpenValidateGoToLineAndSaveInTheEncodingRead)
{
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    QTemporaryDir dir;
    CompleteChecks(QStringLiteral("HTML_3_2"));
    // Windows-1252: "é" is one byte, which must stay one byte on saving.
    const QString path = WriteFile(dir, QStringLiteral("page.htm"),
                                   "<html><body>\n<p>caf\xE9</p>\n<blink>x</blink>\n</body></html>\n");
    TfrmValidator w;
    ASSERT_TRUE(w.OpenDocument(path));
    EXPECT_TRUE(w.windowTitle().contains(path));
    EXPECT_EQ(w.ValidateDocument(), 1);
    QListWidget *list = w.Results()->lvMessages;
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().startsWith(QStringLiteral("page.htm [3:7] Error: Unknown tag name: blink")));
    list->setCurrentRow(0);
    emit list->itemDoubleClicked(list->item(0));
    int line = -1, index = -1;
    w.Editor()->reScript->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 2);

    w.Editor()->reScript->setText(w.Editor()->reScript->text().replace(QStringLiteral("blink"), QStringLiteral("b")));
    EXPECT_TRUE(w.Editor()->Modified());
    ASSERT_TRUE(w.SaveDocument());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<html><body>\n<p>caf\xE9</p>\n<b>x</b>\n</body></html>\n"));
    boxes.clear();
    EXPECT_EQ(w.ValidateDocument(), 0);
    ASSERT_EQ(boxes.texts.size(), 1); // "There are no errors..."
    EXPECT_EQ(list->count(), 1);      // the "no errors" line
    EXPECT_TRUE(w.Results()->OnlyNoErrorLine());
}

TEST(Validator, FailedLoadKeepsTheDocumentAndUnsavedChangesAreAskedFor)
{
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("a.html"), "<p>a</p>");
    TfrmValidator w;
    ASSERT_TRUE(w.OpenDocument(path));
    const QString caption = w.windowTitle();
    EXPECT_FALSE(w.OpenDocument(dir.filePath(QStringLiteral("missing.htm"))));
    EXPECT_EQ(w.DocumentFile, path);
    EXPECT_EQ(w.windowTitle(), caption);
    EXPECT_EQ(boxes.types.value(0), MsgType::Error);

    w.Editor()->reScript->append(QStringLiteral("more"));
    boxes.answers = {MsgCancel};
    EXPECT_FALSE(w.CanLeaveDocument());
    boxes.answers = {MsgNo};
    EXPECT_TRUE(w.CanLeaveDocument());
}

TEST(Validator, HubEntryValidatesTheFileListAndReports)
{
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    CompleteChecks(QStringLiteral("HTML_4"));
    TFileList files;
    files.AddFile(QStringLiteral("http://127.0.0.1/a.htm"), "<p>x</p>\n<p bogus=1>y</p>");
    files.AddFile(QStringLiteral("http://127.0.0.1/b.htm"), "<p>fine</p>");
    QWidget tab;
    int progress = 0;
    ValidatorEntry(QStringLiteral("http://127.0.0.1/"), &files, nullptr,
                   [&](int position, int maximum, bool &) { progress = position * 10 + maximum; }, nullptr, &tab);
    EXPECT_EQ(progress, 22);
    TfrmValidator *w = ValidatorWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Results()->parentWidget(), &tab);
    ASSERT_EQ(w->Results()->lvMessages->count(), 1);
    QStringList report;
    ASSERT_TRUE(ValidatorReport(report));
    ASSERT_EQ(report.size(), 1);
    EXPECT_TRUE(report[0].contains(QStringLiteral("Total files validated: 2")));
    EXPECT_TRUE(report[0].contains(QStringLiteral("Total errors found: 1")));
    EXPECT_TRUE(report[0].contains(QStringLiteral("[2:11] Error: Unknown attribute name: BOGUS"))) << report[0].toStdString();
    delete w;
    EXPECT_FALSE(ValidatorReport(report));
}

TEST(TextEditor, ReplaceAllIsOneUndoStepAndSettingsAreClamped)
{
    TempSettings settings;
    MessageRecorder boxes;
    {
        std::unique_ptr<QSettings> s(TfrmTextEditor::OpenSettings());
        s->setValue(QStringLiteral("EditorFontSize"), 500);
        s->setValue(QStringLiteral("TabWidth"), 0);
        s->setValue(QStringLiteral("EditorColor"), QStringLiteral("clWindow"));
    }
    TfrmTextEditor e;
    EXPECT_EQ(e.edFontSize->value(), TfrmTextEditor::kMaxFontSize);
    EXPECT_EQ(e.reScript->tabWidth(), 1);
    e.reScript->setText(QStringLiteral("aaa Straße AAA"));
    e.reScript->setCursorPosition(0, 0);
    EXPECT_EQ(e.Replace(QStringLiteral("a"), QStringLiteral("ba"), {}, true), 7);
    EXPECT_EQ(e.reScript->text(), QStringLiteral("bababa Strbaße bababa"));
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("7 replacements made."));
    e.reScript->undo();
    EXPECT_EQ(e.reScript->text(), QStringLiteral("aaa Straße AAA"));

    e.reScript->setCursorPosition(0, 0);
    EXPECT_TRUE(e.FindNext(QStringLiteral("AAA"), {}));
    EXPECT_EQ(e.reScript->selectedText(), QStringLiteral("aaa"));
    EXPECT_TRUE(e.FindNext(QStringLiteral("aaa"), {}));
    EXPECT_EQ(e.reScript->selectedText(), QStringLiteral("AAA"));
    boxes.clear();
    EXPECT_FALSE(e.FindNext(QString(), {}));
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Cannot search for empty text!"));

    e.edFontSize->setValue(12);
    EXPECT_EQ(std::unique_ptr<QSettings>(TfrmTextEditor::OpenSettings())->value(QStringLiteral("EditorFontSize")).toInt(),
              12);
}

TEST(ValOptions, PageShowsTheModelAndStoresTheChecks)
{
    TempDataRoot root;
    TfrmValOptions page;
    EXPECT_EQ(page.cbHTMLVersion->currentText(), QStringLiteral("HTML_4"));
    EXPECT_GT(page.tvDTD->topLevelItemCount(), 80);
    EXPECT_TRUE(page.ckbTagName->isChecked());
    EXPECT_FALSE(page.ckbDispos->isChecked());
    page.ckbDispos->setChecked(true);
    page.cbHTMLVersion->setCurrentIndex(1);
    page.LoadDTD();
    ASSERT_TRUE(page.SaveOptions());
    IniFile ini(CheckIniPath());
    ini.load();
    const TValidatorOptions o = ReadValidatorOptions(ini);
    EXPECT_TRUE(o.Dispos);
    EXPECT_EQ(o.HTMLVersion, QStringLiteral("HTML_3_2"));
    EXPECT_EQ(ValidatorState().Model.FindElement("TT") != nullptr, true);
}

TEST(Validator, CommandLinePageArgument)
{
    EXPECT_EQ(HtmlDocumentArgument({QStringLiteral("orvanta"), QStringLiteral("--data-dir"), QStringLiteral("x.htm"),
                                    QStringLiteral("mission.raf"), QStringLiteral("/s/Page.HTML")}),
              QStringLiteral("/s/Page.HTML"));
    EXPECT_TRUE(HtmlDocumentArgument({QStringLiteral("orvanta"), QStringLiteral("notes.txt")}).isEmpty());
}

TEST(Validator, PreviewOpensOnlyTheDocument)
{
    const QUrl doc = QUrl::fromLocalFile(QStringLiteral("/s/page.htm"));
    EXPECT_TRUE(TfrmValidator::PreviewMayOpen(QUrl(QStringLiteral("file:///s/page.htm#top")), doc));
    EXPECT_FALSE(TfrmValidator::PreviewMayOpen(QUrl(QStringLiteral("file:///etc/passwd")), doc));
    EXPECT_FALSE(TfrmValidator::PreviewMayOpen(QUrl(QStringLiteral("http://127.0.0.1/x")), doc));
}
