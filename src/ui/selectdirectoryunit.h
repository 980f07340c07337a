#pragma once

#include "common/stringtable.h"
#include "ui/stddialogfeldunit.h"

class QFileSystemModel;
class QModelIndex;
class QTreeView;

namespace vt {

// The folder chooser: a tree of the file system's folders. Callers show it
// modally and, on OK, read SelectedFolder (without a trailing "/"); an empty
// value means that no usable folder was chosen.
//   tfrmselectdirectory dialog(this);
//   if (dialog.exec() == QDialog::Accepted && !dialog.SelectedFolder.isEmpty()) ...
class tfrmselectdirectory : public TfrmVTDialogfeld
{
    Q_OBJECT
public:
    explicit tfrmselectdirectory(QWidget *parent = nullptr);

    QString SelectedFolder;

    void StShellTreeView1FolderSelected(const QModelIndex &index);
    // Makes a new folder below the current one (a free name of "New folder",
    // "New folder (2)", ...), chooses it and opens its name for editing.
    // The index of the new folder; invalid when none could be made.
    QModelIndex NewFolder();
    // Opens the current folder's name for editing.
    void RenameFolder();

    QTreeView *StShellTreeView1;
    QFileSystemModel *FolderModel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ApplyLanguage();
    void ShowContextMenu(const QPoint &pos);

    StringTable m_st{QStringLiteral("selectdirectory")};
};

} // namespace vt
