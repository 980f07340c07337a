#pragma once

#include "common/stringtable.h"
#include "ui/stddialogfeldunit.h"

#include <QPoint>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSplitter;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace vt {

class IVolumeSource;
class TDirTree;
class TMTFileListBox;
class TTextFiles;

// "Insert meta tags": target HTML files on the left, META-tag sources on the
// right (files of any folder, or the text files of the project). Dropping a
// source on a target file and confirming pastes the source's META tags into
// the target's HEAD.
class tfrmmtexplorer : public TfrmVTDialogfeld
{
    Q_OBJECT
public:
    // volumes: what the folder trees show; the system's mounts when null.
    explicit tfrmmtexplorer(QWidget *parent = nullptr, IVolumeSource *volumes = nullptr);
    ~tfrmmtexplorer() override;

    // One node per text file of the project (caption: its title).
    void SetProjectFiles(const TTextFiles &files);
    // 0 Explorer, 1 Project files.
    void SetSourceKind(int kind);
    int SourceKind() const;

    void ConfirmInsert(const QString &Source, const QString &Target);

    // Handlers (public for the tests).
    void rdgrpAuswahlQuelleClick();
    void StShellTreeViewZielFolderSelected(const QString &path);
    void StShellTreeViewQuelleFolderSelected(const QString &path);
    void FileListZielChange();
    void FileListQuelleChange();
    void FileListZielDragDrop(const QString &source, int row);
    void tvTextItemsMouseDown(QTreeWidgetItem *item);
    // Inserts the selected source into the selected target, as a drop does.
    void btnEinfuegenClick();

    QGroupBox *grpZiel;
    QGroupBox *grpQuelle;
    QLabel *lblZiel;
    TDirTree *StShellTreeViewZiel;
    TMTFileListBox *FileListZiel;
    QStatusBar *StatusBarZiel;
    QGroupBox *rdgrpAuswahlQuelle;
    QRadioButton *rbExplorer;
    QRadioButton *rbProjekt;
    QWidget *pnlExplorer;
    TDirTree *StShellTreeViewQuelle;
    TMTFileListBox *FileListQuelle;
    QWidget *pnlProjekt;
    QTreeWidget *tvTextItems;
    QStatusBar *StatusBarQuelle;
    QSplitter *Splitter;
    QPushButton *btnEinfuegen; // "Insert": Alt letter and Ctrl+I
    QString ProjectSource;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ApplyLanguage();
    void FormCreate();
    void SavePlacement();
    void FollowListFolder(TMTFileListBox *list, TDirTree *tree);
    QString SelectedSource() const;
    void UpdateInsertButton();
    void InsertIntoSelectedTarget(const QString &source);

    StringTable m_st{QStringLiteral("mtexplorer")};
    QPoint m_pressPos; // where a drag from the project tree may start
    bool m_following = false; // a list and its tree are being brought together
};

} // namespace vt
