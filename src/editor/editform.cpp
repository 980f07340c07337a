#include "editor/editform.h"

#include "common/messages.h"
#include "common/textcodec.h"
#include "editor/engine/textmail.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

namespace vt::editor {

namespace {

const QString kUntitled = QStringLiteral("UNTITLED");
const QString kFilter = QStringLiteral("Text Files (*.txt);;Batch Files (*.bat);;Ini Files (*.ini);;All Files (*)");

TEditForm::MailLauncher &mailLauncher()
{
    static TEditForm::MailLauncher launcher = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    return launcher;
}

QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

TFindDlg::TFindDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Find"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("&Search Text")));
    SearchText = new QLineEdit;
    row->addWidget(SearchText, 1);
    layout->addLayout(row);
    auto *options = new QGroupBox(QStringLiteral("Search &Options"));
    auto *optionLayout = new QVBoxLayout(options);
    Forward = new QRadioButton(QStringLiteral("Search &Forward"));
    Forward->setChecked(true);
    Backward = new QRadioButton(QStringLiteral("Search &Backward"));
    MatchCase = new QCheckBox(QStringLiteral("&Match Case"));
    Global = new QCheckBox(QStringLiteral("&Global Search"));
    for (QWidget *w : std::initializer_list<QWidget *>{Forward, Backward, MatchCase, Global})
        optionLayout->addWidget(w);
    layout->addWidget(options);
    layout->addWidget(okCancel(this));
}

TReplDlg::TReplDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Replace Text"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    FindText = new QLineEdit;
    ReplaceText = new QLineEdit;
    grid->addWidget(new QLabel(QStringLiteral("Text to find:")), 0, 0);
    grid->addWidget(FindText, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Replace with:")), 1, 0);
    grid->addWidget(ReplaceText, 1, 1);
    layout->addLayout(grid);
    auto *groups = new QHBoxLayout;
    auto *options = new QGroupBox(QStringLiteral("Options"));
    auto *optionLayout = new QVBoxLayout(options);
    MatchCase = new QCheckBox(QStringLiteral("Match Case"));
    WholeWord = new QCheckBox(QStringLiteral("Whole Word"));
    Global = new QCheckBox(QStringLiteral("Global"));
    optionLayout->addWidget(MatchCase);
    optionLayout->addWidget(WholeWord);
    optionLayout->addWidget(Global);
    auto *direction = new QGroupBox(QStringLiteral("Direction"));
    auto *directionLayout = new QVBoxLayout(direction);
    Forward = new QRadioButton(QStringLiteral("Forward"));
    Forward->setChecked(true);
    Backward = new QRadioButton(QStringLiteral("Backward"));
    directionLayout->addWidget(Forward);
    directionLayout->addWidget(Backward);
    groups->addWidget(options);
    groups->addWidget(direction);
    layout->addLayout(groups);
    auto *buttons = new QDialogButtonBox;
    QPushButton *ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    QPushButton *all = buttons->addButton(QStringLiteral("Replace &All"), QDialogButtonBox::ActionRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { done(One); });
    connect(all, &QPushButton::clicked, this, [this] { done(All); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(Cancelled); });
    layout->addWidget(buttons);
}

void TEditForm::setMailLauncher(MailLauncher launcher)
{
    mailLauncher() = std::move(launcher);
}

TEditForm::TEditForm(QWidget *parent)
    : QDialog(parent)
{
    setAcceptDrops(true);
    resize(900, 650);
    auto *layout = new QVBoxLayout(this);
    auto *menus = new QMenuBar;
    layout->setMenuBar(menus);
    Editor = new QPlainTextEdit;
    Editor->setAcceptDrops(false);
    Editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(Editor, 1);
    auto *status = new QHBoxLayout;
    for (QLabel *&label : m_status) {
        label = new QLabel;
        status->addWidget(label);
    }
    layout->addLayout(status);
    FindDlg = new TFindDlg(this);

    QMenu *file = menus->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&New"), this, &TEditForm::NewExecute);
    file->addAction(QStringLiteral("&Open..."), this, &TEditForm::OpenExecute);
    file->addAction(QStringLiteral("&Save"), QKeySequence::Save, this, &TEditForm::SaveExecute);
    file->addAction(QStringLiteral("Save &as..."), this, &TEditForm::SaveAsExecute);
    file->addAction(QStringLiteral("&Print..."), QKeySequence::Print, this, &TEditForm::PrintExecute);
    file->addSeparator();
    file->addAction(QStringLiteral("S&end"), this, &TEditForm::SendExecute);
    file->addSeparator();
    file->addAction(QStringLiteral("E&xit"), this, &QDialog::close);
    QMenu *edit = menus->addMenu(QStringLiteral("&Edit"));
    edit->addAction(QStringLiteral("&Undo"), QKeySequence(QKeySequence::Undo), Editor, &QPlainTextEdit::undo);
    edit->addAction(QStringLiteral("&Redo"), QKeySequence(QKeySequence::Redo), Editor, &QPlainTextEdit::redo);
    edit->addSeparator();
    edit->addAction(QStringLiteral("Cu&t"), QKeySequence(QKeySequence::Cut), Editor, &QPlainTextEdit::cut);
    edit->addAction(QStringLiteral("&Copy"), QKeySequence(QKeySequence::Copy), Editor, &QPlainTextEdit::copy);
    edit->addAction(QStringLiteral("&Paste"), QKeySequence(QKeySequence::Paste), Editor, &QPlainTextEdit::paste);
    edit->addAction(QStringLiteral("&Delete"), Editor, [this] { Editor->textCursor().removeSelectedText(); });
    edit->addAction(QStringLiteral("&Select All"), QKeySequence(QKeySequence::SelectAll), Editor, &QPlainTextEdit::selectAll);
    QMenu *search = menus->addMenu(QStringLiteral("&Search"));
    search->addAction(QStringLiteral("&Find..."), QKeySequence(QKeySequence::Find), this, &TEditForm::FindExecute);
    search->addAction(QStringLiteral("&Replace..."), this, &TEditForm::ReplaceExecute);
    FindNextAction = search->addAction(QStringLiteral("Find &next"), QKeySequence(Qt::Key_F3), this, &TEditForm::FindNextExecute);
    search->addAction(QStringLiteral("&Go to line..."), QKeySequence(Qt::Key_F4), this, &TEditForm::GotoLineExecute);
    QMenu *options = menus->addMenu(QStringLiteral("&Options"));
    BackupAction = options->addAction(QStringLiteral("Create &backup file"));
    BackupAction->setCheckable(true);
    BackupAction->setChecked(true);
    QAction *wrap = options->addAction(QStringLiteral("&Wordwrap"));
    wrap->setCheckable(true);
    wrap->setChecked(true);
    connect(wrap, &QAction::toggled, this, [this](bool on) {
        Editor->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    options->addAction(QStringLiteral("&Font..."), this, [this] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, Editor->font(), this, QString(), QFontDialog::MonospacedFonts);
        if (ok)
            Editor->setFont(font);
    });
    menus->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About..."), this, [] {
        showInformation(QStringLiteral("Text Edit\nEin einfacher Texteditor für die Schätzungsdateien."));
    });
    connect(search, &QMenu::aboutToShow, this, &TEditForm::updateMenus);
    connect(Editor, &QPlainTextEdit::cursorPositionChanged, this, &TEditForm::updateStatus);
    connect(Editor, &QPlainTextEdit::modificationChanged, this, &TEditForm::updateStatus);
    connect(Editor, &QPlainTextEdit::textChanged, this, &TEditForm::updateStatus);
    m_fileName = kUntitled;
    updateCaption();
    updateStatus();
}

bool TEditForm::Modified() const
{
    return Editor->document()->isModified();
}

void TEditForm::updateCaption()
{
    setWindowTitle(QStringLiteral("Text Edit - ") + m_fileName);
}

void TEditForm::updateStatus()
{
    const QTextCursor cursor = Editor->textCursor();
    m_status[0]->setText(QStringLiteral("%1:%2").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1));
    m_status[1]->setText(Modified() ? QStringLiteral("Modified") : QString());
    m_status[2]->setText(QStringLiteral("Total: %1").arg(Editor->document()->blockCount()));
    m_status[3]->setText(QStringLiteral("Top: %1").arg(Editor->cursorForPosition(QPoint(0, 0)).blockNumber() + 1));
    m_status[4]->setText(QStringLiteral("Bytes: %1").arg(Editor->toPlainText().toUtf8().size()));
    m_status[5]->setText(Editor->overwriteMode() ? QStringLiteral("Overwrite") : QStringLiteral("Insert"));
}

void TEditForm::updateMenus()
{
    FindNextAction->setEnabled(!Editor->document()->isEmpty() && !FindDlg->SearchText->text().isEmpty());
}

bool TEditForm::ConfirmDiscard()
{
    if (!Modified())
        return true;
    const MsgButton answer = askUser(MsgType::Information, QStringLiteral("Data has changed, do you wish to save?"),
                                     MsgYes | MsgNo | MsgCancel, MsgYes);
    if (answer == MsgYes)
        return SaveExecute();
    return answer == MsgNo;
}

bool TEditForm::LoadFile(const QString &fileName)
{
    QFile file(fileName);
    QByteArray bytes;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            showError(QStringLiteral("Cannot open %1:\n%2").arg(fileName, file.errorString()));
            return false;
        }
        bytes = file.readAll();
    }
    m_utf8 = bytes.isEmpty() || isValidUtf8(bytes);
    Editor->setPlainText(m_utf8 ? QString::fromUtf8(bytes) : fromWindows1252(bytes));
    Editor->document()->setModified(false);
    m_fileName = fileName;
    updateCaption();
    updateStatus();
    return true;
}

bool TEditForm::SaveFile(const QString &fileName)
{
    if (BackupAction->isChecked() && QFile::exists(fileName)) {
        const QFileInfo info(fileName);
        const QString backup = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".BAK");
        QFile::remove(backup);
        if (!QFile::copy(fileName, backup)) {
            showError(QStringLiteral("Cannot write the backup file %1.").arg(backup));
            return false;
        }
    }
    QSaveFile file(fileName);
    const QString text = Editor->toPlainText();
    if (!file.open(QIODevice::WriteOnly) || file.write(m_utf8 ? text.toUtf8() : toWindows1252(text)) < 0
        || !file.commit()) {
        showError(QStringLiteral("Cannot save %1:\n%2").arg(fileName, file.errorString()));
        return false;
    }
    Editor->document()->setModified(false);
    m_fileName = fileName;
    updateCaption();
    return true;
}

void TEditForm::NewExecute()
{
    if (!ConfirmDiscard())
        return;
    Editor->clear();
    Editor->document()->setModified(false);
    m_fileName = kUntitled;
    m_utf8 = true;
    updateCaption();
}

void TEditForm::OpenExecute()
{
    if (!ConfirmDiscard())
        return;
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), {}, kFilter);
    if (!name.isEmpty())
        LoadFile(name);
}

bool TEditForm::SaveExecute()
{
    return m_fileName == kUntitled ? SaveAsExecute() : SaveFile(m_fileName);
}

bool TEditForm::SaveAsExecute()
{
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save %1 As").arg(m_fileName),
                                                      m_fileName == kUntitled ? QString() : m_fileName, kFilter);
    return !name.isEmpty() && SaveFile(name);
}

void TEditForm::PrintTo(QPrinter &printer, bool selectionOnly)
{
    QTextDocument document;
    document.setDefaultFont(Editor->font());
    QString text = Editor->toPlainText();
    if (selectionOnly && Editor->textCursor().hasSelection()) {
        // Whole lines, with the part before the selection blanked out.
        QTextCursor cursor = Editor->textCursor();
        const QTextBlock first = Editor->document()->findBlock(cursor.selectionStart());
        const int column = cursor.selectionStart() - first.position();
        text = QString(column, QLatin1Char(' ')) + cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }
    document.setPlainText(text);
    // Long lines wrap at the page's width rather than running off it.
    document.print(&printer);
}

void TEditForm::PrintExecute()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, Editor->textCursor().hasSelection());
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintTo(printer, dialog.printRange() == QAbstractPrintDialog::Selection);
}

void TEditForm::SendExecute()
{
    QString error;
    QStringList lines = Editor->toPlainText().split(QLatin1Char('\n'));
    const QString body = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    const QStringList arguments = MailArguments(body, &error);
    if (arguments.isEmpty()) {
        showError(QStringLiteral("Error sending mail\n") + error);
        return;
    }
    if (!mailLauncher()(QStringLiteral("xdg-email"), arguments))
        showError(QStringLiteral("Error sending mail"));
}

bool TEditForm::Find(const QString &text, bool backward, bool matchCase, bool global, bool wholeWord)
{
    if (text.isEmpty())
        return false;
    QTextDocument::FindFlags flags;
    if (backward)
        flags |= QTextDocument::FindBackward;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    QTextCursor start = Editor->textCursor();
    if (global)
        start.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    const QTextCursor found = Editor->document()->find(text, start, flags);
    if (found.isNull()) {
        showInformation(QStringLiteral("Search string '%1' not found").arg(text));
        return false;
    }
    Editor->setTextCursor(found);
    return true;
}

void TEditForm::FindExecute()
{
    if (FindDlg->exec() != QDialog::Accepted)
        return;
    Find(FindDlg->SearchText->text(), FindDlg->Backward->isChecked(), FindDlg->MatchCase->isChecked(),
         FindDlg->Global->isChecked());
    updateMenus();
}

void TEditForm::FindNextExecute()
{
    Find(FindDlg->SearchText->text(), FindDlg->Backward->isChecked(), FindDlg->MatchCase->isChecked(), false);
}

int TEditForm::ReplaceAll(const QString &text, const QString &replacement, bool matchCase, bool wholeWord)
{
    if (text.isEmpty())
        return 0;
    QTextDocument::FindFlags flags;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    int count = 0;
    QTextCursor edit(Editor->document());
    edit.beginEditBlock();
    QTextCursor found = Editor->document()->find(text, 0, flags);
    while (!found.isNull()) {
        found.insertText(replacement);
        ++count;
        found = Editor->document()->find(text, found, flags);
    }
    edit.endEditBlock();
    return count;
}

void TEditForm::ReplaceExecute()
{
    TReplDlg dialog(this);
    const int result = dialog.exec();
    const QString text = dialog.FindText->text();
    const QString replacement = dialog.ReplaceText->text();
    const bool backward = dialog.Backward->isChecked();
    if (result == TReplDlg::All) {
        if (ReplaceAll(text, replacement, dialog.MatchCase->isChecked(), dialog.WholeWord->isChecked()) == 0)
            showInformation(QStringLiteral("Search string '%1' not found").arg(text));
        return;
    }
    if (result != TReplDlg::One)
        return;
    bool global = dialog.Global->isChecked();
    while (Find(text, backward, dialog.MatchCase->isChecked(), global, dialog.WholeWord->isChecked())) {
        global = false;
        const MsgButton answer = askUser(MsgType::Confirmation, QStringLiteral("Replace this occurrence?"),
                                         MsgYes | MsgNo | MsgCancel, MsgYes);
        if (answer == MsgCancel)
            return;
        QTextCursor cursor = Editor->textCursor();
        if (answer == MsgYes)
            cursor.insertText(replacement);
        else
            cursor.setPosition(backward ? cursor.selectionStart() : cursor.selectionEnd());
        Editor->setTextCursor(cursor);
    }
}

void TEditForm::GotoLineExecute()
{
    const int lines = Editor->document()->blockCount();
    bool ok = false;
    const int line = QInputDialog::getText(this, QStringLiteral("Go to Line Number"),
                                           QStringLiteral("Enter Line Number (1 to %1)").arg(lines), QLineEdit::Normal,
                                           QStringLiteral("1"), &ok)
                         .toInt(&ok);
    if (!ok || line < 1 || line > lines)
        return;
    QTextCursor cursor(Editor->document()->findBlockByNumber(line - 1));
    Editor->setTextCursor(cursor);
}

void TEditForm::closeEvent(QCloseEvent *event)
{
    if (ConfirmDiscard())
        event->accept();
    else
        event->ignore();
}

void TEditForm::reject()
{
    if (ConfirmDiscard())
        QDialog::reject();
}

void TEditForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TEditForm::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile() || !ConfirmDiscard())
        return;
    LoadFile(urls.first().toLocalFile());
    raise();
    activateWindow();
}

} // namespace vt::editor
