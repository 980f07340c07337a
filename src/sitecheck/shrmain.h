#pragma once

#include "common/net/http.h"
#include "common/stringtable.h"
#include "sitecheck/engine/filelist.h"
#include "sitecheck/engine/ftpinfo.h"
#include "sitecheck/toolentry.h"

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QTableWidget;
class QToolBar;

namespace vt {

struct TShrinkerOptions;

// "Code Shrinker": every page of the hub's file list shrunk by the code
// shrinker engine, with its size before and after, the saving and the time
// taken; the shrunk pages are saved beside their sources (local site) or into
// a chosen folder, or uploaded to an FTP server.
class TfrmShrinker : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmShrinker(QWidget *parent = nullptr);

    enum class SaveResult { Written, Skipped, Cancelled, Failed };

    // Shrinks SourcePages with Options; false when OnProgress stopped it
    // (the table then stays empty).
    bool Shrink(const TShrinkerOptions &Options, const TToolProgressEvent &OnProgress);
    void ClearTable();
    int RowCount() const;
    QString CellText(int Row, int Column) const;
    QByteArray CompressedText(int Row) const;
    int SelectedRow() const;
    void SelectRow(int Row);

    // Folder: empty for none. Ask: questions and the save dialog may come.
    SaveResult SaveRow(int Row, const QString &Folder, bool Ask);
    bool UploadRow(int Row, const TFtpServerInfo &Server);

    // Every local row beside its source, without questions but one before
    // the originals themselves are replaced.
    void AutoSave();
    void SaveSelected();
    void SaveAll();
    void UploadSelected();
    void UploadAll();
    // "HTML Shrinker report" with the table.
    bool ReportToStrings(QStringList &List);

    QString ShrinkRoot;
    TFileList *SourcePages = nullptr; // not owned
    TFileList CompressedPages;
    QStringList CompressionTimes;
    bool OverwriteAll = false;
    QString SubDir; // from the options when the entry ran

    // The dialogs the user answers; tests replace them.
    std::function<QString(const QString &Folder, const QString &Name)> AskSaveFile;
    std::function<QString()> AskFolder;
    std::function<bool(const QString &PageName, QString &Name)> AskDocumentName;
    std::function<bool(TFtpServerInfo &Server)> ChooseServer;

    QAction *sbSave, *sbSaveAll, *sbFTPOne, *sbFTPAll;
    // Ends a running upload: the file in transfer is aborted, no further one starts.
    QAction *sbFTPStop;
    QLabel *lbProgress;
    QTableWidget *sgShrinker;

private:
    static constexpr int kGainColumn = 3;
    void applyLanguage();
    QString headerText(int Column) const;
    static QString gainText(double Percent);
    bool writeFile(const QString &Path, const QByteArray &Bytes);
    SaveResult saveLocal(int Row, bool Ask);
    SaveResult saveWeb(int Row, const QString &Folder, bool Ask);
    bool confirmReplaceOriginals();
    // How many of Total files an upload could not transfer, and which.
    QString failedFilesText(const QStringList &Failed, int Total) const;

    StringTable m_st{QStringLiteral("shrinker")};
    QToolBar *m_saveBar, *m_uploadBar, *m_stopBar;
    bool m_replaceConfirmed = false; // asked once per save operation
    net::AbortToken m_uploadAbort;
};

void ShrinkerEntry(const QString &Root, TFileList *FileList, const TToolStartEvent &OnStart,
                   const TToolProgressEvent &OnProgress, const TToolEndEvent &OnEnd, QWidget *ReportParent);
bool ShrinkerReport(QStringList &List);
TfrmShrinker *ShrinkerWindow();

} // namespace vt
