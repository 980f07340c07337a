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

    QTreeView *StShellTreeView1;
    QFileSystemModel *FolderModel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ApplyLanguage();

    StringTable m_st{QStringLiteral("selectdirectory")};
};

} // namespace vt
