/*
 * Compresses the pages of a file list, lists the saving of each one in a table, and saves, uploads
 * or reports the results. ShrinkerEntry drives a run: it reuses or creates the single window,
 * hands it the list and the options, calls Shrink, may save at once, and docks the window. Shrink
 * fills CompressedPages and then the table in the same order, so a table row is also the index of
 * its compressed page; saving and uploading rely on that. ShrinkRoot and SubDir must be set before
 * saving or uploading, as the target paths come from them.
 */
#include "sitecheck/shrmain.h"

#include "common/inifile.h"
#include "common/messages.h"
#include "common/net/ftp.h"
#include "common/safefile.h"
#include "sitecheck/checkini.h"
#include "sitecheck/chkmain.h"
#include "sitecheck/engine/htmlcompressor.h"
#include "sitecheck/engine/reporter.h"
#include "sitecheck/engine/shrinkpaths.h"
#include "sitecheck/headingwidths.h"
#include "sitecheck/ftpsrvs.h"
#include "sitecheck/shropt.h"
#include "ui/languagefollow.h"
#include "ui/toolbarkeys.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QTime>
#include <QToolBar>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vt {

namespace {

// Reads as null once the window is destroyed, so the next run makes a new one instead of using a
// dead pointer.
QPointer<TfrmShrinker> g_window;

// While a transfer keeps the event loop running, the tool buttons must not
// start a second save or upload on top of it.
class ActionsLock
{
public:
    explicit ActionsLock(std::initializer_list<QAction *> Actions)
        : m_actions(Actions)
    {
        for (QAction *a : m_actions)
            a->setEnabled(false);
    }
    // Enables the actions without regard to their earlier state, so locks over the same actions
    // must not be nested: the inner one would open them too early.
    ~ActionsLock()
    {
        for (QAction *a : m_actions)
            a->setEnabled(true);
    }

private:
    QList<QAction *> m_actions;
};
// "Stop upload" is offered while an upload runs; each upload starts with a
// fresh token, so a stop ends only the upload it was meant for.
class UploadStopper
{
public:
    UploadStopper(QAction *Stop, net::AbortToken &Token)
        : m_stop(Stop)
    {
        Token = net::AbortToken();
        m_stop->setEnabled(true);
    }
    ~UploadStopper() { m_stop->setEnabled(false); }

private:
    QAction *m_stop;
};

// Takes the place of the file name when a page's address yields none.
const QString DefaultDocument = QStringLiteral("default_or_index.html");

bool isLocal(const QString &Name)
{
    return Name.startsWith(QLatin1String("file://"), Qt::CaseInsensitive);
}

QString localPath(const QString &Name)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(Name.mid(7).toUtf8()));
}

} // namespace

// Null until ShrinkerEntry has made the window, and again after its destruction.
TfrmShrinker *ShrinkerWindow()
{
    return g_window;
}

TfrmShrinker::TfrmShrinker(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmShrinker"));
    // Rows of a few commands, so that every one shows in the hub's narrow
    // tab in each language: saving and uploading above the table, the
    // progress of an upload and its Stop below it.
    m_saveBar = new QToolBar(this);
    m_uploadBar = new QToolBar(this);
    m_stopBar = new QToolBar(this);
    // The object name given here is also the key of the action's caption and hint in
    // applyLanguage, so the two must be changed together with the string table.
    auto action = [this](QToolBar *bar, const char *name, void (TfrmShrinker::*slot)()) {
        auto *a = bar->addAction(QString());
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    sbSave = action(m_saveBar, "sbSave", &TfrmShrinker::SaveSelected);
    sbSaveAll = action(m_saveBar, "sbSaveAll", &TfrmShrinker::SaveAll);
    sbFTPOne = action(m_uploadBar, "sbFTPOne", &TfrmShrinker::UploadSelected);
    sbFTPAll = action(m_uploadBar, "sbFTPAll", &TfrmShrinker::UploadAll);
    sbFTPStop = m_stopBar->addAction(QString());
    sbFTPStop->setObjectName(QStringLiteral("sbFTPStop"));
    sbFTPStop->setEnabled(false);
    // Reaches the token through the window at the moment of the click, so it hits the one that the
    // current UploadStopper has renewed.
    connect(sbFTPStop, &QAction::triggered, this, [this] { m_uploadAbort.abort(); });
    lbProgress = new QLabel(this);
    lbProgress->setObjectName(QStringLiteral("lbProgress"));
    // A long count is cut rather than pushing Stop out of sight.
    lbProgress->setMinimumWidth(1);
    m_stopBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    sgShrinker = new QTableWidget(0, 5, this);
    sgShrinker->setObjectName(QStringLiteral("sgShrinker"));
    sgShrinker->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgShrinker->setSelectionMode(QAbstractItemView::SingleSelection);
    sgShrinker->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgShrinker->verticalHeader()->hide();
    sgShrinker->setWordWrap(true);
    sgShrinker->horizontalHeader()->setStretchLastSection(true);
    // Rows are chosen whole: Tab leaves the table instead of walking its cells.
    sgShrinker->setTabKeyNavigation(false);
    // The commands are the table's context menu too (the menu key opens it).
    sgShrinker->setContextMenuPolicy(Qt::ActionsContextMenu);
    // These are the same action objects as on the tool bars, so disabling one during an upload
    // greys it in both places.
    sgShrinker->addActions({sbSave, sbSaveAll});
    auto *separator = new QAction(sgShrinker);
    separator->setSeparator(true);
    sgShrinker->addActions({separator, sbFTPOne, sbFTPAll, sbFTPStop});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_saveBar);
    layout->addWidget(m_uploadBar);
    layout->addWidget(sgShrinker, 1);
    auto *progress = new QHBoxLayout;
    progress->setContentsMargins(4, 0, 0, 0);
    progress->addWidget(lbProgress, 1);
    progress->addWidget(m_stopBar);
    layout->addLayout(progress);

    // The four questions to the user are replaceable function members with these dialogs as
    // defaults. An empty string from AskSaveFile or AskFolder, or false from the other two, means
    // that the user backed out.
    AskSaveFile = [this](const QString &Folder, const QString &Name) {
        QFileDialog dialog(this, m_st.text(QStringLiteral("SaveTitle")), Folder,
                           m_st.text(QStringLiteral("SaveFilter")));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("htm"));
        dialog.selectFile(Name);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    AskFolder = [this] {
        return QFileDialog::getExistingDirectory(this, m_st.text(QStringLiteral("IDS_17")));
    };
    AskDocumentName = [this](const QString &PageName, QString &Name) {
        QInputDialog dialog(this);
        dialog.setWindowTitle(m_st.text(QStringLiteral("IDS_30")));
        dialog.setLabelText(m_st.text(QStringLiteral("IDS_31")) + QLatin1Char('\n') + PageName);
        dialog.setOkButtonText(m_st.text(QStringLiteral("IDS_10")));
        dialog.setCancelButtonText(m_st.text(QStringLiteral("IDS_11")));
        if (auto *edit = dialog.findChild<QLineEdit *>())
            edit->setMaxLength(255);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        Name = dialog.textValue();
        return true;
    };
    ChooseServer = [this](TFtpServerInfo &Server) {
        TfrmFTPServers dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        Server = dialog.Selected();
        return true;
    };
    // Comes last because applyLanguage works on the actions, bars and table built above.
    FollowLanguage(this, [this] { applyLanguage(); });
}

// Joins two strings into a heading of two lines; Column must be 0 to 4. The report later turns the
// line break into a "<br>".
QString TfrmShrinker::headerText(int Column) const
{
    static const char *const ids[5][2] = {{"IDS_1", "IDS_2"}, {"IDS_3", "IDS_4"}, {"IDS_5", "IDS_4"},
                                          {"IDS_6", "IDS_7"}, {"IDS_8", "IDS_9"}};
    return m_st.text(QLatin1String(ids[Column][0])) + QLatin1Char('\n') + m_st.text(QLatin1String(ids[Column][1]));
}

void TfrmShrinker::applyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    QStringList headers;
    for (int c = 0; c < 5; ++c)
        headers << headerText(c);
    sgShrinker->setHorizontalHeaderLabels(headers);
    SetColumnWidths(sgShrinker, {232, 115, 119, 66, 100});
    for (QAction *a : {sbSave, sbSaveAll, sbFTPOne, sbFTPAll, sbFTPStop}) {
        // The caption key is the object name and the hint key adds "Hint" to it, as in "sbSave"
        // and "sbSaveHint".
        a->setText(m_st.text(a->objectName()));
        a->setToolTip(m_st.text(a->objectName() + QStringLiteral("Hint")));
    }
    for (QToolBar *bar : {m_saveBar, m_uploadBar, m_stopBar})
        MakeToolBarKeyboardReady(bar);
    // The gain is the one column whose text depends on the number format of the language. It is
    // written anew from the unrounded percentage kept in the item, not parsed back from the old
    // text.
    for (int r = 0; r < sgShrinker->rowCount(); ++r)
        if (QTableWidgetItem *gain = sgShrinker->item(r, kGainColumn))
            gain->setText(gainText(gain->data(Qt::UserRole).toDouble()));
}

// The saving in percent with one decimal, written as the interface language
// writes numbers.
QString TfrmShrinker::gainText(double Percent)
{
    // Uses the application's default locale: 37.46 becomes "37.5" in English and "37,5" in German.
    return QLocale().toString(Percent, 'f', 1);
}

void TfrmShrinker::ClearTable()
{
    sgShrinker->setRowCount(0);
}

int TfrmShrinker::RowCount() const
{
    return sgShrinker->rowCount();
}

// A missing row or cell gives an empty text, which the save and upload commands take as nothing to
// do.
QString TfrmShrinker::CellText(int Row, int Column) const
{
    const QTableWidgetItem *item = sgShrinker->item(Row, Column);
    return item ? item->text() : QString();
}

// Any row outside the compressed pages gives an empty array, including the -1 of a table without a
// current row.
QByteArray TfrmShrinker::CompressedText(int Row) const
{
    return Row >= 0 && Row < CompressedPages.Count() ? CompressedPages.FileText(Row) : QByteArray();
}

// Is -1 when no row is current; SaveRow and UploadRow both refuse negative rows.
int TfrmShrinker::SelectedRow() const
{
    return sgShrinker->currentRow();
}

void TfrmShrinker::SelectRow(int Row)
{
    sgShrinker->selectRow(Row);
}

// Compresses every page first and writes the table afterwards, so a cancelled run returns false
// with an empty table. SourcePages is read throughout and must stay valid until the return;
// without it the run counts as one of zero pages.
bool TfrmShrinker::Shrink(const TShrinkerOptions &Options, const TToolProgressEvent &OnProgress)
{
    ClearTable();
    CompressedPages.Clear();
    CompressionTimes.clear();
    const int total = SourcePages ? SourcePages->Count() : 0;
    if (SourcePages)
        CompressedPages.Extensions = SourcePages->Extensions;
    bool goOn = true;
    if (OnProgress)
        OnProgress(0, total, goOn);
    int done = 0;
    THTMLCompressor engine;
    // One engine serves all pages, so the options are applied once, before the first text is set.
    Options.ApplyTo(engine);
    // The hub's Cancel is seen inside a long page too: its answer to a
    // progress call with the unchanged count breaks off the engine.
    engine.OnProgress = [&](THTMLCompressor &, uint8_t, bool &CanContinue) {
        // Compress occupies this thread, so pending events are handled here to let a click on
        // Cancel arrive. The count is captured by reference and stays at the number of finished
        // pages.
        QCoreApplication::processEvents();
        if (OnProgress)
            OnProgress(done, total, CanContinue);
    };
    std::vector<qint64> sizes;
    for (int i = 0; i < total; ++i) {
        const QByteArray source = SourcePages->FileText(i);
        // Starts as the source and is replaced only after Compress has returned, so a break in the
        // middle leaves the whole original page and not a part of it.
        QByteArray shrunk = source;
        QElapsedTimer timer;
        timer.start();
        try {
            engine.SetText(std::string_view(source.constData(), size_t(source.size())));
            engine.Compress();
            const std::string text = engine.GetText();
            shrunk = QByteArray(text.data(), qsizetype(text.size()));
        } catch (const ECompressBreak &) {
            // the page keeps its text as loaded
        }
        // Writes the elapsed milliseconds as a time of day: 1234 ms becomes "00:00:01:234".
        CompressionTimes << QTime(0, 0).addMSecs(int(timer.elapsed())).toString(QStringLiteral("hh:mm:ss:zzz"));
        CompressedPages.AddFile(SourcePages->Name(i), shrunk);
        // The original sizes are kept by page index, because the table is filled after the loop
        // and needs them for the gain.
        sizes.push_back(source.size());
        done = i + 1;
        // Set afresh for each page so that the answer belongs to this call. A break inside the
        // engine ends just that page; it is this answer that ends the run.
        goOn = true;
        if (OnProgress)
            OnProgress(done, total, goOn);
        if (!goOn)
            return false;
    }

    sgShrinker->setRowCount(CompressedPages.Count());
    for (int r = 0; r < CompressedPages.Count(); ++r) {
        const qint64 before = sizes[size_t(r)];
        const qint64 after = CompressedPages.FileText(r).size();
        // 2000 bytes shrunk to 1500 give 25.0. A page that grew gives a negative value, and an
        // empty one gives 0 instead of a division by zero.
        const double ratio = before > 0 ? double(before - after) / double(before) * 100.0 : 0.0;
        const QString cells[5] = {CompressedPages.Name(r), QString::number(before), QString::number(after),
                                  gainText(ratio), CompressionTimes.value(r)};
        for (int c = 0; c < 5; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c > 0)
                item->setTextAlignment(Qt::AlignCenter);
            // Keeps the exact percentage so that applyLanguage can format it again.
            if (c == kGainColumn)
                item->setData(Qt::UserRole, ratio);
            sgShrinker->setItem(r, c, item);
        }
    }
    // Makes the first row current so that the commands for a selected page have one to work on at
    // once.
    if (sgShrinker->rowCount() > 0)
        sgShrinker->setCurrentCell(0, 0);
    return true;
}

// Shows the error itself, so the callers just pass the result on.
bool TfrmShrinker::writeFile(const QString &Path, const QByteArray &Bytes)
{
    QString why;
    if (WriteFileAtomically(Path, Bytes, &why))
        return true;
    showError(m_st.text(QStringLiteral("WriteFailed")).arg(Path, why));
    return false;
}

// Asks at most once per batch after a Yes, which m_replaceConfirmed remembers until AutoSave or
// SaveAll resets it. A No is not stored, but the batch ends on it because saveLocal then returns
// Cancelled.
bool TfrmShrinker::confirmReplaceOriginals()
{
    if (!m_replaceConfirmed)
        m_replaceConfirmed = askUser(MsgType::Confirmation, m_st.text(QStringLiteral("ReplaceOriginals")),
                                     MsgYes | MsgNo, MsgNo) == MsgYes;
    return m_replaceConfirmed;
}

// Builds the target from the source file's folder, the folders in SubDir and the source's file
// name. With Ask an existing target leads to a question; without it the one question is whether
// originals may be replaced.
TfrmShrinker::SaveResult TfrmShrinker::saveLocal(int Row, bool Ask)
{
    const QString name = CompressedPages.Name(Row);
    const QFileInfo source(localPath(name));
    const TPagePath sub = SplitFolder(SubDir);
    QString target, error = sub.Error;
    // The error starts with the message from SplitFolder. A bad SubDir skips LocalTarget, so the
    // box then shows that first message.
    if (!sub.ok() || !LocalTarget(source.absolutePath(), sub.Folders, source.fileName(), target, error)) {
        showError(m_st.text(QStringLiteral("UnsafeName")).arg(name, error));
        return SaveResult::Failed;
    }
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder)) {
        showError(m_st.text(QStringLiteral("IDS_15")));
        return SaveResult::Failed;
    }
    if (Ask && !OverwriteAll && QFileInfo::exists(target)) {
        const MsgButton answer = askUser(MsgType::Confirmation, m_st.text(QStringLiteral("IDS_16")),
                                         MsgYes | MsgNo | MsgCancel | MsgYesToAll, MsgYes);
        // No means under another name, not give up: the user picks a file, and an empty choice
        // cancels. Yes goes straight on to the write, and Yes to all also silences this question
        // for later saves until OverwriteAll is reset.
        if (answer == MsgNo) {
            target = AskSaveFile(folder, source.fileName());
            if (target.isEmpty())
                return SaveResult::Cancelled;
        } else if (answer == MsgYesToAll) {
            OverwriteAll = true;
        } else if (answer != MsgYes) {
            return SaveResult::Cancelled;
        }
    } else if (!Ask && QFileInfo(target) == source && !confirmReplaceOriginals()) {
        // Reached when a batch would write over the very file it read and the user has refused;
        // files at other targets are written without a question.
        return SaveResult::Cancelled;
    }
    return writeFile(target, CompressedPages.FileText(Row)) ? SaveResult::Written : SaveResult::Failed;
}

// With Ask the user names the file and the page's own folders play no part. Without it the page's
// folders are rebuilt below Folder.
TfrmShrinker::SaveResult TfrmShrinker::saveWeb(int Row, const QString &Folder, bool Ask)
{
    const QString name = CompressedPages.Name(Row);
    const TPagePath page = PagePath(ShrinkRoot, name);
    if (Ask) {
        const QString target = AskSaveFile(QString(), page.FileName.isEmpty() ? DefaultDocument : page.FileName);
        if (target.isEmpty())
            return SaveResult::Cancelled;
        return writeFile(target, CompressedPages.FileText(Row)) ? SaveResult::Written : SaveResult::Failed;
    }
    // AutoSave passes no folder, and neither does SaveAll for a list that begins with a local
    // file. Skipped lets their loops go on past a web page, where Cancelled or Failed would end
    // them.
    if (Folder.isEmpty())
        return SaveResult::Skipped;
    QString target, error = page.Error;
    if (!page.ok()
        || !LocalTarget(Folder, page.Folders, page.FileName.isEmpty() ? DefaultDocument : page.FileName, target, error)) {
        showError(m_st.text(QStringLiteral("UnsafeName")).arg(name, error));
        return SaveResult::Failed;
    }
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        showError(m_st.text(QStringLiteral("IDS_15")));
        return SaveResult::Failed;
    }
    return writeFile(target, CompressedPages.FileText(Row)) ? SaveResult::Written : SaveResult::Failed;
}

// Sorts a row by its name into a local or a web save. Rows out of range or without a name are
// skipped, so callers may pass SelectedRow unchecked.
TfrmShrinker::SaveResult TfrmShrinker::SaveRow(int Row, const QString &Folder, bool Ask)
{
    if (Row < 0 || Row >= CompressedPages.Count() || CompressedPages.Name(Row).isEmpty())
        return SaveResult::Skipped;
    return isLocal(CompressedPages.Name(Row)) ? saveLocal(Row, Ask) : saveWeb(Row, Folder, Ask);
}

// Saves without overwrite questions after a run and stops at the first failure or refusal, so one
// unwritable folder does not bring up a message for each page.
void TfrmShrinker::AutoSave()
{
    m_replaceConfirmed = false;
    for (int r = 0; r < RowCount(); ++r) {
        const SaveResult result = SaveRow(r, QString(), false);
        if (result == SaveResult::Cancelled || result == SaveResult::Failed)
            break;
    }
}

void TfrmShrinker::SaveSelected()
{
    SaveRow(SelectedRow(), QString(), true);
}

void TfrmShrinker::SaveAll()
{
    if (RowCount() == 0 || CellText(0, 0).isEmpty())
        return;
    OverwriteAll = false;
    m_replaceConfirmed = false;
    QString folder;
    // The first row decides for the whole list: a local one needs no folder because each file is
    // saved relative to its source. A single web page goes through the file dialog, and several
    // need a folder and a confirmation.
    if (!isLocal(CellText(0, 0))) {
        if (RowCount() == 1) {
            SaveRow(0, QString(), true);
            return;
        }
        folder = AskFolder();
        if (folder.isEmpty()
            || askUser(MsgType::Confirmation, m_st.text(QStringLiteral("IDS_18")), MsgYes | MsgNo, MsgYes) != MsgYes)
            return;
    }
    for (int r = 0; r < RowCount(); ++r) {
        const SaveResult result = SaveRow(r, folder, false);
        if (result == SaveResult::Cancelled || result == SaveResult::Failed)
            break;
    }
}

// Returns false for a failure, for a dismissed name question and for a stopped upload alike;
// callers tell the last one apart by asking m_uploadAbort.
bool TfrmShrinker::UploadRow(int Row, const TFtpServerInfo &Server)
{
    if (Row < 0 || Row >= CompressedPages.Count())
        return false;
    const QString name = CompressedPages.Name(Row);
    const TPagePath page = PagePath(ShrinkRoot, name);
    if (!page.ok()) {
        showError(m_st.text(QStringLiteral("UnsafeName")).arg(name, page.Error));
        return false;
    }
    QString fileName = page.FileName;
    if (fileName.isEmpty()) {
        QString answer;
        if (!AskDocumentName(name, answer))
            return false;
        // The input box already limits the length, but AskDocumentName can be replaced, so the
        // limit is applied again here. A name of blanks counts as backing out.
        answer = answer.trimmed().left(255);
        if (answer.isEmpty())
            return false;
        // A typed name has not been through PagePath and needs its own check before it becomes
        // part of the upload.
        if (!IsTypedFileName(answer)) {
            showError(m_st.text(QStringLiteral("UnsafeTypedName")).arg(answer.simplified()));
            return false;
        }
        fileName = answer;
    }
    // A file of this upload alone, removed however the upload ends.
    QTemporaryFile local(QDir::tempPath() + QStringLiteral("/veltrane-upload-XXXXXX"));
    const QByteArray bytes = CompressedPages.FileText(Row);
    // The upload gets the file by name, so the bytes must have left the write buffer; without the
    // flush it could send a shortened page.
    if (!local.open() || local.write(bytes) != bytes.size() || !local.flush()) {
        showError(m_st.text(QStringLiteral("WriteFailed")).arg(local.fileName(), local.errorString()));
        return false;
    }
    net::FtpUpload upload;
    upload.host = Server.HostName.trimmed();
    bool isNumber = false;
    // The port is stored as text: " 21 " gives 21, while an empty or non-numeric text gives 0.
    upload.port = Server.Port.trimmed().toInt(&isNumber);
    if (!isNumber)
        upload.port = 0;
    upload.user = Server.UserName;
    upload.password = Server.PassWord;
    upload.baseFolder = Server.HostDirName.trimmed();
    upload.subFolders = page.Folders;
    upload.fileName = fileName;
    upload.localFile = local.fileName();
    upload.binary = Server.Binary;
    upload.passive = Server.Passive;
    // Events are handled during the transfer, which is what lets the Stop action abort the token
    // passed here.
    const net::FtpResult result = net::ftpUploadInEventLoop(upload, m_uploadAbort);
    // A stop was the user's own wish and gets no error box.
    if (!result.ok() && result.failure != net::Failure::Aborted)
        showError(result.errorText);
    return result.ok();
}

void TfrmShrinker::UploadSelected()
{
    const int row = SelectedRow();
    if (row < 0 || CellText(row, 0).isEmpty())
        return;
    TFtpServerInfo server;
    if (!ChooseServer(server))
        return;
    // Both guards are named objects, so they last until the method returns, closing message
    // included. They come after the server dialog, so backing out there changes no action.
    const ActionsLock lock{sbSave, sbSaveAll, sbFTPOne, sbFTPAll};
    const UploadStopper stopper(sbFTPStop, m_uploadAbort);
    // UploadRow has already shown the particular reason if there was one; this is the closing
    // message, left out after a stop.
    if (UploadRow(row, server))
        showInformation(m_st.text(QStringLiteral("IDS_32")));
    else if (!m_uploadAbort.isAborted())
        showError(m_st.text(QStringLiteral("IDS_33")));
}

void TfrmShrinker::UploadAll()
{
    if (RowCount() == 0 || CellText(0, 0).isEmpty())
        return;
    TFtpServerInfo server;
    if (!ChooseServer(server))
        return;
    const ActionsLock lock{sbSave, sbSaveAll, sbFTPOne, sbFTPAll};
    const UploadStopper stopper(sbFTPStop, m_uploadAbort);
    // Must be matched by the restore at the end, so once the cursor is set the loop is left by
    // break or its condition and not by return.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool stopped = false;
    QStringList failed;
    // Taken once so that the loop's end and the displayed total stay the same while the transfers
    // handle events.
    const int total = RowCount();
    for (int r = 0; r < total && !stopped; ++r) {
        // Rows count from 0 and the display from 1: r = 2 of 10 rows shows 3 and 10.
        lbProgress->setText(m_st.text(QStringLiteral("IDS_34")).arg(r + 1).arg(total));
        if (UploadRow(r, server))
            continue;
        if (m_uploadAbort.isAborted()) { // the user stopped it: no question, no completion
            stopped = true;
            break;
        }
        failed << CellText(r, 0);
        const QString question = m_st.text(QStringLiteral("IDS_35")).arg(CellText(r, 0)) + QLatin1Char('\n')
            + m_st.text(QStringLiteral("IDS_36"));
        // Any answer but Yes ends the batch, and No is the preset button. Like a stop, this
        // suppresses the completion message below.
        stopped = askUser(MsgType::Error, question, MsgYes | MsgNo, MsgNo) != MsgYes;
    }
    // Full success gives plain information; a batch that went on past failures gives the same text
    // as a warning with the failed names.
    if (!stopped && failed.isEmpty())
        showInformation(m_st.text(QStringLiteral("IDS_37")));
    else if (!stopped)
        showWarning(m_st.text(QStringLiteral("IDS_37")) + QLatin1Char('\n') + failedFilesText(failed, total));
    lbProgress->clear();
    QApplication::restoreOverrideCursor();
}

QString TfrmShrinker::failedFilesText(const QStringList &Failed, int Total) const
{
    // A long list is cut so that the box still fits the screen.
    constexpr int kShown = 20;
    QString text = m_st.text(QStringLiteral("UploadsFailed")).arg(Failed.size()).arg(Total);
    // With 25 failures out of 40 uploads, the heading gets 25 and 40, 20 names follow, and the
    // last line counts the remaining 5.
    for (const QString &name : Failed.mid(0, kShown))
        text += QLatin1Char('\n') + name;
    if (Failed.size() > kShown)
        text += QLatin1Char('\n') + m_st.text(QStringLiteral("UploadsFailedMore")).arg(Failed.size() - kShown);
    return text;
}

// Builds the table as HTML and lets the reporter place it in the SHRREPORT template. Row -1 stands
// for the headings, so they pass through the same row frame as the pages.
bool TfrmShrinker::ReportToStrings(QStringList &List)
{
    // Escaping comes first; in the other order the inserted "<br>" would itself be escaped and
    // show as text.
    auto html = [](const QString &text) { return HtmlEscape(text).replace(QLatin1Char('\n'), QStringLiteral("<br>")); };
    QStringList table{m_st.text(QStringLiteral("IDS_19"))};
    for (int r = -1; r < RowCount(); ++r) {
        table << m_st.text(QStringLiteral("IDS_20"));
        for (int c = 0; c < 5; ++c) {
            if (r < 0)
                table << m_st.text(QStringLiteral("IDS_21")) + html(headerText(c)) + m_st.text(QStringLiteral("IDS_23"));
            else if (c == 0)
                table << m_st.text(QStringLiteral("IDS_26")) + html(CellText(r, c)) + m_st.text(QStringLiteral("IDS_27"));
            else
                table << m_st.text(QStringLiteral("IDS_24")) + html(CellText(r, c)) + m_st.text(QStringLiteral("IDS_25"));
        }
        table << m_st.text(QStringLiteral("IDS_28"));
    }
    table << m_st.text(QStringLiteral("IDS_29"));
    const QString shrinkTable = table.join(QLatin1Char('\n')) + QLatin1Char('\n');
    // Only an address a browser may follow becomes the link.
    const QString root = isLocal(ShrinkRoot) || SafeHref(ShrinkRoot) != QLatin1String("#") ? ShrinkRoot : QString();
    TReporter reporter;
    reporter.ResName = QStringLiteral("SHRREPORT");
    // Called for the tags of the template. The root address is escaped here, while the table goes
    // in as it is because its cells were escaped when it was built.
    reporter.OnTag = [&](const QString &tag, QString &text) {
        if (tag == QLatin1String("ROOTURL"))
            text = HtmlEscape(root);
        else if (tag == QLatin1String("SHRINKTABLE"))
            text = shrinkTable;
    };
    return reporter.ExecuteToStrings(List);
}

// Runs the tool once over FileList. The list is borrowed for the length of Shrink, and OnEnd is
// called after a cancelled run too, but not when the list is null or empty, since OnStart has not
// been called then either.
void ShrinkerEntry(const QString &Root, TFileList *FileList, const TToolStartEvent &OnStart,
                   const TToolProgressEvent &OnProgress, const TToolEndEvent &OnEnd, QWidget *ReportParent)
{
    // Comes before the check for an empty list so that the rows of an earlier run do not stay on
    // show.
    if (g_window)
        g_window->ClearTable();
    if (!FileList || FileList->Count() == 0)
        return;
    if (!g_window)
        g_window = new TfrmShrinker;
    TfrmShrinker *window = g_window;
    window->ShrinkRoot = Root;
    window->OverwriteAll = false;
    if (!ReportParent)
        window->hide();
    if (OnStart)
        OnStart(StringTable(QStringLiteral("shrinker")).text(QStringLiteral("IDS_0")));
    TShrinkerOptions options;
    // An existing options page takes precedence over the stored settings, which are read from the
    // ini file just when there is no page.
    if (TfrmShrOptions *page = ShrinkerOptionsPage()) {
        options = page->Options();
    } else {
        IniFile ini(CheckIniPath());
        ini.load();
        options = ReadShrinkerOptions(ini);
    }
    // Kept in the window because later saves by hand need it after the options are gone.
    window->SubDir = options.SubDir;
    window->SourcePages = FileList;
    const bool done = window->Shrink(options, OnProgress);
    window->SourcePages = nullptr; // the hub's list may change before the next run
    // Saving at once needs a run that was not cancelled and a first page from the local disk,
    // since web pages would need a folder from the user.
    if (done && options.AutoSave && window->RowCount() > 0 && isLocal(window->CellText(0, 0)))
        window->AutoSave();
    if (OnEnd)
        OnEnd();
    // Checked again because events were handled during the run and the callbacks, and the window
    // may have been destroyed in the meantime.
    if (g_window)
        DockToolWindow(window, ReportParent);
}

// Without a window the result is false and List stays untouched.
bool ShrinkerReport(QStringList &List)
{
    return g_window && g_window->ReportToStrings(List);
}

} // namespace vt
