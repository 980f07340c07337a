/*
 * Works the report editor tfrmstatusbericht on real files in a temporary folder: loading,
 * formatting, saving, closing, dropping, the ruler, languages and printing. The fixture swaps the
 * file and print dialogs for lambdas that answer from its fields, and a MessageRecorder takes the
 * message boxes, so a test sets paths and answers first, then acts, then checks the texts, the
 * files and the editor's state. Saved RTF is checked by reading it back, through a second editor
 * or ReadRtf. The active language is global, so a test that switches to German switches back to
 * English.
 */
#include "common/stringtable.h"
#include "submission/engine/rtfcodec.h"
#include "submission/statusberichtunit.h"
#include "support/fifowatchdog.h"
#include "support/messagerecorder.h"
#include "support/pdfpeers.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPrinter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>

#include <gtest/gtest.h>


using namespace vt;

namespace {

// A file that cannot be opened and an empty one both give an empty array.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces an existing file. The data is on disk when the function returns, because the QFile
// closes as it goes out of scope.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Sizes are in half points, so \fs20 is 10 and \fs32 is 16 points. The line breaks in the source
// are not text in RTF; the four paragraphs come from the \par words, and the last \par leaves an
// empty one, hence the newline at the end of the plain text.
const QByteArray kReport = R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}}
\pard\f0\fs20{\b\fs32 Submission report\par}
Alpha, Code: 200, Message: OK\par
Beta, Code: -1, Message: Time out expired\par
})";

// An editor over a temporary folder whose dialogs the test scripts.
class ReportEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dialogs come in the order open, save, print. The lambdas read the fields when they
        // are called, so a test may change openPath or savePath right up to the action. An empty
        // savePath stands for a cancelled dialog, and printing counts as cancelled unless a test
        // sets its own dialog.
        editor.SetDialogs({[this](QWidget *, const QString &, const QString &, bool *readOnly) {
                               *readOnly = openReadOnly;
                               return openPath;
                           },
                           [this](QWidget *, const QString &, const QString &, const QString &) {
                               // Counted so that tests can tell a save in place from one that
                               // asked for a name.
                               ++saveDialogs;
                               return savePath;
                           },
                           [](QWidget *, QPrinter &) { return false; }});
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    QString typeInto(const QString &text)
    {
        // The caret is moved to the end first, since after loading it stands at the start. The
        // insertion is an ordinary edit and so marks the document changed.
        editor.RichEdit1->moveCursor(QTextCursor::End);
        editor.RichEdit1->insertPlainText(text);
        return editor.RichEdit1->toPlainText();
    }

    // Declared before the editor, so the folder is removed only after the editor is destroyed.
    QTemporaryDir dir;
    test::MessageRecorder messages;
    tfrmstatusbericht editor;
    QString openPath;
    bool openReadOnly = false;
    QString savePath;
    int saveDialogs = 0;
};

} // namespace

// The user's road: the last report opens, a line is made bold, saved, and
// opens again as it was saved.
TEST_F(ReportEditor, OpensFormatsSavesAndReopensTheReportUnchanged)
{
    const QString report = path(QStringLiteral("Report no. 1.rtf"));
    ASSERT_TRUE(writeFile(report, kReport));
    // The path is handed over before show(), and the text is expected as soon as the window is up.
    editor.SetFileToOpen(report);
    editor.show();
    EXPECT_EQ(editor.RichEdit1->toPlainText(),
              QStringLiteral("Submission report\nAlpha, Code: 200, Message: OK\nBeta, Code: -1, Message: Time out expired\n"));
    EXPECT_EQ(editor.FileName(), report);
    EXPECT_TRUE(editor.windowTitle().startsWith(QStringLiteral("Report no. 1.rtf - ")));
    EXPECT_FALSE(editor.Modified());
    EXPECT_TRUE(editor.BoldButton->isChecked()); // the caret stands in the bold title
    test::saveScreenshot(&editor, QStringLiteral("statusbericht"));

    // Select the line of Alpha and make it bold and centred.
    QTextCursor cursor(editor.RichEdit1->document()->findBlockByNumber(1));
    // Block 0 is the title and block 1 the line of Alpha. The selection stops before the paragraph
    // break, so the line of Beta stays outside it.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    editor.RichEdit1->setTextCursor(cursor);
    // The button follows the caret: it was down in the bold title and comes up on Alpha's plain
    // line.
    EXPECT_FALSE(editor.BoldButton->isChecked());
    EXPECT_TRUE(editor.CopyButton->isEnabled());
    // Bold applies to the selected characters, the alignment to the whole paragraph.
    editor.BoldButton->trigger();
    editor.CenterAlign->trigger();
    EXPECT_TRUE(editor.Modified());
    EXPECT_EQ(editor.StatusPanels[1]->text(), QStringLiteral("Modified"));
    EXPECT_TRUE(editor.UndoButton->isEnabled());

    ASSERT_TRUE(editor.FileSave());
    EXPECT_EQ(saveDialogs, 0); // a named file is saved in place
    EXPECT_FALSE(editor.Modified());
    EXPECT_TRUE(editor.Saved());
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'\n').toStdString();
    const QByteArray saved = readFile(report);

    // A second editor starts without any state of the first, so what it shows can only come from
    // the file.
    tfrmstatusbericht again;
    ASSERT_TRUE(again.LoadFile(report));
    EXPECT_EQ(again.RichEdit1->toPlainText(), editor.RichEdit1->toPlainText());
    const QTextBlock alpha = again.RichEdit1->document()->findBlockByNumber(1);
    // Compared with a threshold, because the exact weight of bold text is not the point.
    EXPECT_GE(alpha.begin().fragment().charFormat().fontWeight(), QFont::DemiBold);
    EXPECT_TRUE(alpha.blockFormat().alignment() & Qt::AlignHCenter);
    // Beta's line guards against bold running on past the selection.
    EXPECT_FALSE(again.RichEdit1->document()->findBlockByNumber(2).begin().fragment().charFormat().fontWeight()
                 >= QFont::DemiBold);
    // Writing the reloaded document again must give the same bytes, so opening and saving does not
    // alter a report step by step.
    EXPECT_EQ(WriteRtf(*again.RichEdit1->document()), saved);
}

// The unnamed document is a flag, not the text "Unknown".
TEST_F(ReportEditor, AnUnnamedReportAsksForANameInEveryLanguageAndAFileCalledUnknownIsAFile)
{
    editor.show();
    EXPECT_TRUE(editor.FileName().isEmpty());
    typeInto(QStringLiteral("new text"));
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    // The title shows the translated word, but FileName() stays empty. A test of the name against
    // one language's word would fail here.
    EXPECT_TRUE(editor.windowTitle().startsWith(QStringLiteral("Unbenannt - ")));
    savePath.clear(); // the user cancels the save dialog
    // A cancelled dialog makes FileSave return false and leaves the report unnamed.
    EXPECT_FALSE(editor.FileSave());
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_FALSE(editor.Saved());
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);

    savePath = path(QStringLiteral("Unknown"));
    // The name has no extension, so the file becomes Unknown.rtf and the plain name Unknown stays
    // free for the step below.
    ASSERT_TRUE(editor.FileSave());
    EXPECT_EQ(saveDialogs, 2);
    EXPECT_EQ(editor.FileName(), savePath + QStringLiteral(".rtf")); // the default extension
    typeInto(QStringLiteral(" more"));
    ASSERT_TRUE(editor.FileSave());
    // Still 2: the report has a name now and is saved in place.
    EXPECT_EQ(saveDialogs, 2);

    const QString unknown = path(QStringLiteral("Unknown"));
    // The space after \rtf1 ends the control word and is not text, so the document reads "named
    // Unknown".
    ASSERT_TRUE(writeFile(unknown, "{\\rtf1 named Unknown}"));
    ASSERT_TRUE(editor.LoadFile(unknown));
    typeInto(QStringLiteral("!"));
    // A real file called Unknown is saved in place too: no dialog opens and no extension is added.
    ASSERT_TRUE(editor.FileSave());
    EXPECT_EQ(saveDialogs, 2);
    QTextDocument back;
    ASSERT_TRUE(ReadRtf(readFile(unknown), back).ok);
    EXPECT_EQ(back.toPlainText(), QStringLiteral("named Unknown!"));
}

// A failed save shows an error, keeps the text marked changed, leaves the
// old file and refuses to close the window.
TEST_F(ReportEditor, AFailedSaveKeepsTheTextChangedAndTheWindowOpen)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString report = path(QStringLiteral("sub/report.rtf"));
    ASSERT_TRUE(writeFile(report, kReport));
    ASSERT_TRUE(editor.LoadFile(report));
    editor.show();
    typeInto(QStringLiteral("edit"));
    // The folder goes away under the editor (a removed stick, a network drive).
    ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("sub"), QStringLiteral("moved")));

    // Yes starts the save, the save fails because the folder is gone, and close() has to be
    // refused. That makes two messages, the question and the error.
    messages.answers = {MsgYes}; // "Save changes?"
    EXPECT_FALSE(editor.close());
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.Modified());
    EXPECT_FALSE(editor.Saved());
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_TRUE(messages.texts.at(1).startsWith(QStringLiteral("Unable to save file"))) << messages.texts.at(1).toStdString();
    // The renamed folder still holds the file as it was before the edit.
    EXPECT_EQ(readFile(path(QStringLiteral("moved/report.rtf"))), kReport);
    // With No the text is given up, so the same window now closes without saving.
    messages.answers = {MsgNo};
    EXPECT_TRUE(editor.close());
}

TEST_F(ReportEditor, ClosingAsksAndSavesOrStaysOpen)
{
    // A named file: Yes saves and closes.
    const QString report = path(QStringLiteral("report.rtf"));
    ASSERT_TRUE(writeFile(report, kReport));
    ASSERT_TRUE(editor.LoadFile(report));
    editor.show();
    typeInto(QStringLiteral("added"));
    messages.answers = {MsgYes};
    EXPECT_TRUE(editor.close());
    // Comparing the whole list also proves that nothing but this one question was shown.
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Save changes in file %1?").arg(report)});
    EXPECT_TRUE(readFile(report).contains("added"));

    // A new report: Yes opens the save dialog; cancelling it keeps the window.
    tfrmstatusbericht fresh;
    // Only the save dialog is needed here; the empty braces leave open and print unset. The empty
    // path it returns means cancelled.
    fresh.SetDialogs({{}, [](QWidget *, const QString &, const QString &, const QString &) { return QString(); }, {}});
    fresh.show();
    fresh.RichEdit1->insertPlainText(QStringLiteral("unsaved"));
    messages.answers = {MsgYes};
    EXPECT_FALSE(fresh.close());
    EXPECT_TRUE(fresh.isVisible());
    messages.answers = {MsgCancel};
    // Escape reaches a dialog as reject(), which by itself would hide the window without a close
    // event, so it has to put the same question.
    fresh.reject(); // Escape asks too
    EXPECT_TRUE(fresh.isVisible());
    messages.answers = {MsgNo};
    EXPECT_TRUE(fresh.close());
}

TEST_F(ReportEditor, SaveAsAsksOnceBeforeOverwritingAndWritesTextFilesAsText)
{
    editor.show();
    // The braces and umlauts tell the formats apart: RTF would have to escape them, while a .txt
    // file holds them as plain UTF-8.
    typeInto(QStringLiteral("Grüße {plain}"));
    savePath = path(QStringLiteral("out.txt"));
    ASSERT_TRUE(writeFile(savePath, "old"));

    messages.answers = {MsgNo};
    EXPECT_FALSE(editor.FileSaveAs());
    // The scripted dialog asks nothing itself, so the one question comes from the editor.
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Overwrite file %1?").arg(savePath)});
    // After No the old content stands and the text still counts as changed.
    EXPECT_EQ(readFile(savePath), "old");
    EXPECT_TRUE(editor.Modified());

    messages.answers = {MsgYes};
    ASSERT_TRUE(editor.FileSaveAs());
    EXPECT_EQ(readFile(savePath), QStringLiteral("Grüße {plain}").toUtf8());
    EXPECT_FALSE(editor.Modified());
}

// A word processor's file with what the editor cannot keep: saving over it
// asks first; another file takes the text without a question.
TEST_F(ReportEditor, SavingOverAFileWithContentTheEditorCannotKeepAsksFirst)
{
    const QString file = path(QStringLiteral("letter.rtf"));
    // \trowd starts a table row and \pict a picture, the kinds of content that the warning names.
    const QByteArray original = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}\f0 Intro\par
\trowd\cellx2000\cellx4000\intbl One\cell Two\cell\row
{\pict\pngblip\picw1\pich1 89504e47}\par
})";
    ASSERT_TRUE(writeFile(file, original));
    ASSERT_TRUE(editor.LoadFile(file));
    typeInto(QStringLiteral(" more"));

    messages.answers = {MsgNo};
    // Refusing the warning makes the save fail like a cancelled one: the file keeps its bytes and
    // the text stays marked changed.
    EXPECT_FALSE(editor.FileSave());
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0],
              QStringLiteral("File %1 holds tables, pictures or objects, which this editor cannot show or keep. "
                             "Saving over the file removes them. Save anyway?")
                  .arg(file));
    EXPECT_EQ(readFile(file), original);
    EXPECT_TRUE(editor.Modified());

    // The copy is a new file with nothing in it to lose, so no question comes up, and the original
    // is not touched.
    savePath = path(QStringLiteral("copy.rtf"));
    messages.clear();
    ASSERT_TRUE(editor.FileSaveAs());
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(readFile(file), original);

    // Saving the copy moved the editor on to copy.rtf, so the original is loaded again to save
    // over it this time.
    ASSERT_TRUE(editor.LoadFile(file));
    typeInto(QStringLiteral(" more"));
    messages.answers = {MsgYes};
    ASSERT_TRUE(editor.FileSave());
    EXPECT_EQ(messages.texts.size(), 1);
    typeInto(QStringLiteral(" again"));
    // The save before this one has already replaced the table and the picture, so the count of
    // messages stays at 1.
    ASSERT_TRUE(editor.FileSave()); // the file holds nothing more to lose
    EXPECT_EQ(messages.texts.size(), 1);
}

// A file that does not parse leaves the editor's text and name as they were.
TEST_F(ReportEditor, AFileThatCannotBeReadLeavesTheTextAsItWas)
{
    const QString good = path(QStringLiteral("good.rtf"));
    ASSERT_TRUE(writeFile(good, kReport));
    ASSERT_TRUE(editor.LoadFile(good));
    const QString before = editor.RichEdit1->toPlainText();

    const QString broken = path(QStringLiteral("broken.rtf"));
    // The content does not begin with an RTF header, so the file is refused for what it holds, in
    // spite of its extension.
    ASSERT_TRUE(writeFile(broken, "PK\x03\x04 not rtf at all"));
    EXPECT_FALSE(editor.LoadFile(broken));
    EXPECT_FALSE(editor.LoadFile(path(QStringLiteral("missing.rtf"))));
    EXPECT_EQ(editor.RichEdit1->toPlainText(), before);
    EXPECT_EQ(editor.FileName(), good);
    // A device or a pipe in a report's place is not read at all.
    const QString zero = path(QStringLiteral("zero.rtf"));
    // Reading /dev/zero would never come to an end, so the link has to be refused before any read.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString fifo = path(QStringLiteral("fifo.rtf"));
    {
        // Opening a pipe for reading normally waits for a writer and would hang the test.
        // released() must still be false after both tries, which shows that nobody read from it.
        test::FifoWatchdog watchdog(fifo);
        for (const QString &device : {zero, fifo}) {
            openPath = device;
            // Goes through FileOpen and the scripted dialog, the way a user would pick such a
            // file.
            editor.FileOpen();
        }
        EXPECT_FALSE(watchdog.released()) << "the report was read from a pipe";
    }
    EXPECT_EQ(editor.RichEdit1->toPlainText(), before);
    EXPECT_EQ(editor.FileName(), good);
    // One message for each refusal, in this order: broken, missing, the link to the device, the
    // pipe.
    ASSERT_EQ(messages.texts.size(), 4);
    EXPECT_TRUE(messages.texts.at(0).contains(QStringLiteral("is not an RTF document")));
    EXPECT_TRUE(messages.texts.at(1).startsWith(QStringLiteral("Unable to open file")));
    EXPECT_TRUE(messages.texts.at(2).contains(QStringLiteral("no ordinary file"))) << messages.texts.at(2).toStdString();
    EXPECT_TRUE(messages.texts.at(3).contains(QStringLiteral("no ordinary file")));

    // Open with the read-only box ticked; a text file opens as text.
    const QString text = path(QStringLiteral("notes.txt"));
    ASSERT_TRUE(writeFile(text, "plain {text}"));
    openPath = text;
    // The scripted dialog hands this on through its readOnly pointer, as if the box had been
    // ticked.
    openReadOnly = true;
    editor.FileOpen();
    // The braces survive because a .txt file is not parsed as RTF.
    EXPECT_EQ(editor.RichEdit1->toPlainText(), QStringLiteral("plain {text}"));
    EXPECT_TRUE(editor.RichEdit1->isReadOnly());
}

// The reason inside the refusal speaks the user's language like the rest of it.
TEST_F(ReportEditor, TheReasonForARefusedFileIsInTheUsersLanguage)
{
    const QString broken = path(QStringLiteral("broken.rtf"));
    ASSERT_TRUE(writeFile(broken, "PK\x03\x04 not rtf at all"));
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    openPath = broken;
    editor.FileOpen();
    // Switched back before the checks, so a failing ASSERT cannot leave German on for later tests.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts.at(0).contains(QStringLiteral("kann nicht gelesen werden: Die Datei ist kein RTF-Dokument.")))
        << messages.texts.at(0).toStdString();
}

TEST_F(ReportEditor, ADroppedFileOpensAfterTheSaveQuestion)
{
    const QString report = path(QStringLiteral("dropped.rtf"));
    ASSERT_TRUE(writeFile(report, kReport));
    editor.show();
    typeInto(QStringLiteral("keep me"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(report)});
    // Drops on a QTextEdit arrive at its viewport, not at the widget itself, so the events are
    // sent there. The enter event has to be accepted, since otherwise no drop would follow in real
    // use.
    const auto dropOnText = [&] {
        const QPoint at(20, 20);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.RichEdit1->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.RichEdit1->viewport(), &drop);
    };
    messages.answers = {MsgCancel};
    dropOnText();
    // Cancel keeps the text exactly. This also shows that the address of the file was not inserted
    // as text, which is what a plain text field does with a drop.
    EXPECT_EQ(editor.RichEdit1->toPlainText(), QStringLiteral("keep me"));
    EXPECT_EQ(messages.texts.size(), 1);

    // No gives up the typed text, and the dropped file takes its place.
    messages.answers = {MsgNo};
    dropOnText();
    EXPECT_EQ(editor.FileName(), report);
    EXPECT_TRUE(editor.RichEdit1->toPlainText().startsWith(QStringLiteral("Submission report")));
}

TEST_F(ReportEditor, TheRulerFollowsTheParagraphAndSetsItsIndents)
{
    // A given window size makes sure that the ruler has room for the marks.
    editor.resize(700, 400);
    editor.show();
    QTextBlockFormat indented;
    // Margins are in pixels at 96 to the inch and points are 72 to the inch, so 48 pixels are 48 *
    // 3 / 4 = 36 points.
    indented.setLeftMargin(48);   // 36 pt
    indented.setTextIndent(-24);  // first line 18 pt further left
    indented.setRightMargin(32);  // 24 pt
    editor.RichEdit1->textCursor().setBlockFormat(indented);
    editor.SelectionChange();
    TRuler *ruler = editor.Ruler;
    // The first line starts at 36 - 18 = 18 points, which puts its mark at 18 * 4 / 3 + 2 = 26
    // pixels.
    EXPECT_EQ(ruler->MarkLeft(TRuler::FirstIndMark), 18 * 4 / 3 + 2);
    // The mark for the other lines counts from the first line: 18 + 18 = 36 points, so 36 * 4 / 3
    // + 2 = 50 pixels.
    EXPECT_EQ(ruler->MarkLeft(TRuler::LeftIndMark), (18 + 18) * 4 / 3 + 2);
    // Measured from the right end: (24 + 6) * 4 / 3 + 6 = 46 pixels before the ruler's width.
    EXPECT_EQ(ruler->MarkLeft(TRuler::RightIndMark), ruler->RulerWidth() - (24 + 6) * 4 / 3 - 6);

    // The marks give back the values they show.
    // Products are truncated, so the marks keep values in steps of 3 points.
    for (int first : {0, 9, 36, 99})
        EXPECT_EQ(TRuler::FirstIndentAt(TRuler::MarkLeftFor(TRuler::FirstIndMark, {first, 0, 0}, 600)), first);
    // The right mark depends on the width, so the same 600 goes into both directions. The values
    // are multiples of 3 because 9 * 4 / 3 is exactly 12, while 10 * 4 / 3 would be cut to 13.
    for (int right : {0, 9, 72, 99})
        EXPECT_EQ(TRuler::RightIndentAt(TRuler::MarkLeftFor(TRuler::RightIndMark, {0, 0, right}, 600), 600), right);

    // Dragged 50 pixels past the end, the mark has to stop there, which leaves a right margin of
    // about zero.
    ruler->DragMark(TRuler::RightIndMark, ruler->RulerWidth() + 50);
    EXPECT_LE(editor.RichEdit1->textCursor().blockFormat().rightMargin(), 4.0);
    // The target is the middle of the mark: 72 points are 96 pixels, plus the ruler's offset of 2
    // and half the width of the mark.
    ruler->DragMark(TRuler::LeftIndMark, 2 + 72 * 4 / 3 + TRuler::kMarkWidth / 2);
    const QTextBlockFormat f = editor.RichEdit1->textCursor().blockFormat();
    // The left margin grows from 48 to 96 pixels, so the text indent has to change from -24 to -72
    // to keep the first line at 24.
    EXPECT_NEAR(f.leftMargin() + f.textIndent(), 24, 1.5); // the first line stays at 18 pt
    EXPECT_NEAR(f.leftMargin(), 96, 1.5);                  // the other lines at 72 pt
    EXPECT_TRUE(editor.Modified());
}

TEST_F(ReportEditor, BulletsAndThePicturesOfEachLanguage)
{
    editor.show();
    typeInto(QStringLiteral("item"));
    editor.BulletsButton->trigger();
    ASSERT_NE(editor.RichEdit1->textCursor().currentList(), nullptr);
    // The same button takes the bullet off again, and the paragraph then belongs to no list.
    editor.BulletsButton->trigger();
    EXPECT_EQ(editor.RichEdit1->textCursor().currentList(), nullptr);
    EXPECT_EQ(tfrmstatusbericht::StylePictures(LangEnglish), (std::array<int, 3>{7, 14, 9}));
    EXPECT_EQ(tfrmstatusbericht::StylePictures(LangGerman), (std::array<int, 3>{16, 8, 9}));
    // French differs from the other two in the third picture, 18 instead of 9.
    EXPECT_EQ(tfrmstatusbericht::StylePictures(LangFrench)[2], 18);
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    // The hint changes while the window is open, without building the editor again.
    EXPECT_EQ(editor.BoldButton->toolTip(), QStringLiteral("Fett"));
    test::saveScreenshot(&editor, QStringLiteral("statusbericht_de"));
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

TEST_F(ReportEditor, PrintsTheReportToAPdfFile)
{
    if (!test::HavePoppler())
        GTEST_SKIP() << "poppler-utils is not installed; scripts/packages installs it";
    const QString report = path(QStringLiteral("report.rtf"));
    ASSERT_TRUE(writeFile(report, kReport));
    ASSERT_TRUE(editor.LoadFile(report));
    const QString pdf = path(QStringLiteral("report.pdf"));
    // Replaces the fixture's print dialog, which always cancels. This one points the printer at a
    // PDF file and returns true, so FilePrint really prints, with no printer needed.
    editor.SetDialogs({{}, {}, [&pdf](QWidget *, QPrinter &printer) {
                           printer.setOutputFormat(QPrinter::PdfFormat);
                           printer.setOutputFileName(pdf);
                           return true;
                       }});
    editor.FilePrint();
    const QString text = test::PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Submission report"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Beta, Code: -1, Message: Time out expired")));
    // The document title of the print job is the full path of the report.
    EXPECT_EQ(test::PdfInfo(pdf, QStringLiteral("Title")), report);
}
