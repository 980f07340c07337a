#include "common/inifile.h"
#include "sitecheck/checkini.h"
#include "sitecheck/engine/filelist.h"
#include "sitecheck/texteditor.h"
#include "sitecheck/valmain.h"
#include "sitecheck/valoptions.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"
#include "ui/embeddedbrowser.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QSplitter>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::MessageRecorder;
using vt::test::ServerReply;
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
    // The tab holds a list of its own; the validator keeps its list.
    ASSERT_NE(ValidatorHubResults(), nullptr);
    EXPECT_EQ(ValidatorHubResults()->parentWidget(), &tab);
    EXPECT_NE(w->Results()->parentWidget(), &tab);
    ASSERT_EQ(ValidatorHubResults()->lvMessages->count(), 1);
    QStringList report;
    ASSERT_TRUE(ValidatorReport(report));
    ASSERT_EQ(report.size(), 1);
    EXPECT_TRUE(report[0].contains(QStringLiteral("Total files validated: 2")));
    EXPECT_TRUE(report[0].contains(QStringLiteral("Total errors found: 1")));
    EXPECT_TRUE(report[0].contains(QStringLiteral("[2:11] Error: Unknown attribute name: BOGUS"))) << report[0].toStdString();
    delete w;
    EXPECT_TRUE(ValidatorReport(report)); // the tab's list outlives the validator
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
    EXPECT_EQ(e.cbBGColor->currentText(), QStringLiteral("white")); // an unreadable colour is ignored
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

TEST(Validator, PreviewSavesFirstShowsThePageWithItsFolderAndReportsPageStatus)
{
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    QTemporaryDir dir;
    test::LoopbackServer server;
    ServerReply missing = ServerReply::text(404, "Not Found", "<p>gone</p>");
    missing.headers = {{"Content-Type", "text/html"}};
    server.setReply("/missing", missing);
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("logo.png"))));
    const QByteArray saved = "<p>saved</p>";
    const QString path = WriteFile(dir, QStringLiteral("page.htm"), saved);
    TfrmValidator w;
    ASSERT_TRUE(w.OpenDocument(path));
    w.Editor()->reScript->setText(QStringLiteral("<p id=t>unsaved</p><img id=i src='logo.png'><a id=l href='%1'>x</a>")
                                      .arg(server.url("/missing")));
    w.aPreview->setChecked(true);
    TEmbeddedBrowser *preview = w.Preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(w.Pages->currentIndex(), 2);
    ASSERT_TRUE(preview->WaitForLoad(0, 15000).loaded());
    QVariant shown;
    ASSERT_TRUE(preview->CallScript(QStringLiteral("function () { return document.getElementById('t').textContent + ' ' +"
                                                   " document.getElementById('i').naturalWidth + ' ' + document.baseURI; }"),
                                    {}, &shown, 15000));
    EXPECT_EQ(shown.toString(), QStringLiteral("unsaved 4 ") + QUrl::fromLocalFile(path).toString());
    test::saveScreenshot(&w, QStringLiteral("validator-preview"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("<p id=t>unsaved</p>")); // the preview shows what is saved
    EXPECT_FALSE(w.Editor()->Modified());

    // A page reached from the preview tells its HTTP status.
    const int serial = preview->LoadSerial();
    ASSERT_TRUE(preview->CallScript(QStringLiteral("function () { document.getElementById('l').click(); return 1; }"), {},
                                    nullptr, 15000));
    const TEmbeddedBrowser::LoadResult clicked = preview->WaitForLoad(serial, 15000);
    EXPECT_EQ(clicked.httpStatus, 404) << clicked.error.toStdString();
    EXPECT_TRUE(w.statusBar()->currentMessage().contains(QStringLiteral("404"))) << w.statusBar()->currentMessage().toStdString();
    w.aPreview->setChecked(false);
    EXPECT_EQ(w.Pages->currentIndex(), 0);
}

TEST(Validator, LayoutIsStoredInCheckIniAndRestored)
{
    TempDataRoot root;
    TempSettings settings;
    QList<int> tagSizes;
    {
        TfrmValidator w;
        w.show();
        w.resize(1000, 700);
        auto *dock = w.findChild<QDockWidget *>(QStringLiteral("dockResults"));
        ASSERT_NE(dock, nullptr);
        w.addDockWidget(Qt::RightDockWidgetArea, dock);
        w.Maintoolbar1->setChecked(false);
        w.Editor()->pnFont->hide();
        w.spTags->setSizes({150, 450});
        tagSizes = w.spTags->sizes();
        w.SavePlacement();
    }
    IniFile ini(CheckIniPath());
    ini.load();
    const QString section = QStringLiteral("HTMLVALIDATOR");
    EXPECT_FALSE(ini.readBool(section, QStringLiteral("Maintoolbar1.Checked"), true));
    EXPECT_FALSE(ini.readBool(section, QStringLiteral("pnToolBar.Visible"), true));
    EXPECT_EQ(ini.readInteger(section, QStringLiteral("pnHostTop.Height"), -1), 0);
    EXPECT_FALSE(ini.readBool(section, QStringLiteral("pnToolBar_Floating"), true));
    EXPECT_EQ(ini.readInteger(section, QStringLiteral("pnToolBar_Left"), -1), 0);
    EXPECT_EQ(ini.readInteger(section, QStringLiteral("Width"), 0), 1000);
    EXPECT_FALSE(ini.readString(section, QStringLiteral("Layout")).isEmpty());
    EXPECT_FALSE(ini.readBool(section, QStringLiteral("pnFont.Visible"), true));
    {
        TfrmValidator w;
        EXPECT_EQ(w.size(), QSize(1000, 700));
        EXPECT_TRUE(w.pnToolBar->isHidden());
        EXPECT_FALSE(w.Maintoolbar1->isChecked());
        EXPECT_FALSE(w.Editor()->pnEditAction->isHidden());
        EXPECT_EQ(w.dockWidgetArea(w.findChild<QDockWidget *>(QStringLiteral("dockResults"))), Qt::RightDockWidgetArea);
        EXPECT_EQ(w.spTags->sizes(), tagSizes);
    }
    // Damaged values change nothing and break nothing.
    ini.writeString(section, QStringLiteral("Layout"), QStringLiteral("@@not a layout"));
    ini.writeString(section, QStringLiteral("spTags.Sizes"), QStringLiteral("1,x"));
    ini.writeString(section, QStringLiteral("Width"), QStringLiteral("99999"));
    ini.writeBool(section, QStringLiteral("Maintoolbar1.Checked"), true);
    ASSERT_TRUE(ini.save());
    TfrmValidator w;
    EXPECT_FALSE(w.pnToolBar->isHidden());
    EXPECT_EQ(w.size(), QSize(900, 650));
    EXPECT_EQ(w.dockWidgetArea(w.findChild<QDockWidget *>(QStringLiteral("dockResults"))), Qt::BottomDockWidgetArea);
}

TEST(TextEditor, HighlighterAttributesAreEditedAppliedAndStored)
{
    TempSettings settings;
    const int comments = 2, identifier = 3, escape = 0;
    {
        std::unique_ptr<QSettings> s(TfrmTextEditor::OpenSettings());
        s->setValue(QStringLiteral("Highlighter/Comments/Foreground"), QStringLiteral("#00ff00"));
        s->setValue(QStringLiteral("Highlighter/Identifier/Foreground"), QStringLiteral("not a colour"));
        s->setValue(QStringLiteral("Highlighter/Identifier/Background"), QStringLiteral("#12"));
        s->setValue(QStringLiteral("Highlighter/EscapeSymbols/Bold"), false);
    }
    TfrmTextEditor e, other;
    QsciLexer *lexer = e.reScript->lexer();
    EXPECT_EQ(lexer->color(QsciLexerHTML::HTMLComment), QColor(0, 255, 0));
    // Unreadable colours keep the defaults.
    EXPECT_EQ(e.Attribute(identifier), TfrmTextEditor::DefaultAttribute(identifier));
    EXPECT_EQ(lexer->color(QsciLexerHTML::Attribute), QColor(QStringLiteral("maroon")));
    EXPECT_FALSE(lexer->font(QsciLexerHTML::Entity).bold());
    EXPECT_TRUE(lexer->font(QsciLexerHTML::UnknownTag).bold());
    EXPECT_EQ(lexer->paper(QsciLexerHTML::ASPStart), QColor(QStringLiteral("yellow")));

    // The options dialog: changes show at once; Cancel takes them back, OK
    // stores them and every open editor follows.
    auto runDialog = [&](bool accept) {
        QTimer::singleShot(0, &e, [&] {
            auto *dialog = e.findChild<QDialog *>(QStringLiteral("dlgEditorOptions"));
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QComboBox *>(QStringLiteral("cbxAttrSelect"))->setCurrentIndex(comments);
            auto *fore = dialog->findChild<QComboBox *>(QStringLiteral("cbAttrFGColor"));
            EXPECT_EQ(fore->currentText(), QStringLiteral("lime"));
            fore->setCurrentIndex(fore->findText(QStringLiteral("red")));
            auto *back = dialog->findChild<QComboBox *>(QStringLiteral("cbAttrBGColor"));
            back->setCurrentIndex(back->findText(QStringLiteral("navy")));
            dialog->findChild<QCheckBox *>(QStringLiteral("ckbItalic"))->setChecked(true);
            dialog->findChild<QCheckBox *>(QStringLiteral("DragDropEdit"))->setChecked(false);
            EXPECT_EQ(lexer->color(QsciLexerHTML::HTMLComment), QColor(Qt::red));
            EXPECT_EQ(lexer->paper(QsciLexerHTML::SGMLComment), QColor(QStringLiteral("navy")));
            EXPECT_TRUE(lexer->font(QsciLexerHTML::HTMLComment).italic());
            test::saveScreenshot(dialog, QStringLiteral("texteditor-options"));
            accept ? dialog->accept() : dialog->reject();
        });
        e.ShowOptionsDialog();
    };
    runDialog(false);
    EXPECT_EQ(lexer->color(QsciLexerHTML::HTMLComment), QColor(0, 255, 0));
    EXPECT_FALSE(lexer->font(QsciLexerHTML::HTMLComment).italic());
    EXPECT_EQ(e.Attribute(escape).Bold, false);
    EXPECT_TRUE(e.reScript->viewport()->acceptDrops());
    runDialog(true);
    EXPECT_FALSE(e.reScript->viewport()->acceptDrops()); // drag-and-drop editing switched off
    EXPECT_EQ(other.reScript->lexer()->color(QsciLexerHTML::HTMLComment), QColor(Qt::red));
    EXPECT_TRUE(other.reScript->lexer()->font(QsciLexerHTML::HTMLComment).italic());
    std::unique_ptr<QSettings> s(TfrmTextEditor::OpenSettings());
    EXPECT_EQ(s->value(QStringLiteral("Highlighter/Comments/Foreground")).toString(), QStringLiteral("red"));
    EXPECT_EQ(s->value(QStringLiteral("Highlighter/Comments/Background")).toString(), QStringLiteral("navy"));

    // A font change keeps the attributes' styles.
    e.edFontSize->setValue(14);
    EXPECT_EQ(lexer->font(QsciLexerHTML::HTMLComment).pointSize(), 14);
    EXPECT_TRUE(lexer->font(QsciLexerHTML::HTMLComment).italic());
    EXPECT_TRUE(lexer->font(QsciLexerHTML::UnknownTag).bold());
}

TEST(ValOptions, EveryCaptionFollowsTheLanguageAndDetailsShowTheSelection)
{
    TempDataRoot root;
    TfrmValOptions page;
    page.show();
    const StringTable table(QStringLiteral("valoptions"));
    for (int language : {LangGerman, LangFrench, LangEnglish}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        int checked = 0;
        for (QWidget *widget : page.findChildren<QWidget *>()) {
            if (!table.contains(widget->objectName()))
                continue;
            QString text;
            if (auto *label = qobject_cast<QLabel *>(widget))
                text = label->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                text = button->text();
            else if (auto *group = qobject_cast<QGroupBox *>(widget))
                text = group->title();
            else
                continue;
            EXPECT_EQ(text, table.text(widget->objectName(), language)) << widget->objectName().toStdString();
            ++checked;
        }
        for (const char *id : {"lbElemType", "ckbStartTag", "ckbEndTag", "lbContent", "lbAttrType", "lbNotations",
                               "lbDefault", "lbValues", "gbElement", "gbAttribute", "lbHTMLVersion", "lbTagsAttributes"})
            EXPECT_NE(page.findChild<QWidget *>(QString::fromLatin1(id)), nullptr) << id;
        EXPECT_GE(checked, 12);
    }
    QTreeWidgetItem *table4 = page.tvDTD->findItems(QStringLiteral("TABLE"), Qt::MatchExactly).value(0);
    ASSERT_NE(table4, nullptr);
    page.tvDTD->setCurrentItem(table4);
    EXPECT_EQ(page.edElemType->text(), QStringLiteral("Children"));
    EXPECT_TRUE(page.ckbStartTag->isChecked());
    EXPECT_TRUE(page.lbAttributes->text().startsWith(QStringLiteral("Attributes: ")));
    QTreeWidgetItem *align = nullptr;
    for (int i = 0; i < table4->childCount(); ++i)
        if (table4->child(i)->text(0).compare(QStringLiteral("align"), Qt::CaseInsensitive) == 0)
            align = table4->child(i);
    ASSERT_NE(align, nullptr);
    page.tvDTD->setCurrentItem(align);
    EXPECT_EQ(page.edDefault->text(), QStringLiteral("Implied"));
    EXPECT_FALSE(page.lbValues->findItems(QStringLiteral("center"), Qt::MatchExactly).isEmpty());
    EXPECT_EQ(page.edElemType->text(), QStringLiteral("Children")); // its element stays shown
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    page.resize(700, 480);
    page.findChild<QTabWidget *>()->setCurrentIndex(1);
    test::saveScreenshot(&page, QStringLiteral("valoptions-german"));
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}
