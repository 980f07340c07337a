#include "ui/selectdirectoryunit.h"

#include "ui/languagefollow.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

namespace vt {

tfrmselectdirectory::tfrmselectdirectory(QWidget *parent)
    : TfrmVTDialogfeld(parent)
{
    setObjectName(QStringLiteral("frmSelectDirectory"));
    SetHelpContext(3050);

    FolderModel = new QFileSystemModel(this);
    FolderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    FolderModel->setRootPath(QDir::rootPath());
    StShellTreeView1 = new QTreeView(pnlMain);
    StShellTreeView1->setModel(FolderModel);
    StShellTreeView1->setHeaderHidden(true);
    for (int column = 1; column < FolderModel->columnCount(); ++column)
        StShellTreeView1->hideColumn(column);
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(StShellTreeView1);

    // Open the tree down to the home folder without choosing it.
    for (QModelIndex index = FolderModel->index(QDir::homePath()); index.isValid(); index = index.parent())
        StShellTreeView1->expand(index);
    StShellTreeView1->scrollTo(FolderModel->index(QDir::homePath()));

    connect(StShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &tfrmselectdirectory::StShellTreeView1FolderSelected);
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

void tfrmselectdirectory::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    if (isVisible())
        SetWndDescription(m_st.text(QStringLiteral("ST_1")));
}

void tfrmselectdirectory::showEvent(QShowEvent *event)
{
    TfrmVTDialogfeld::showEvent(event);
    SetWndDescription(m_st.text(QStringLiteral("ST_1")));
}

void tfrmselectdirectory::StShellTreeView1FolderSelected(const QModelIndex &index)
{
    const QString path = FolderModel->filePath(index);
    SelectedFolder = !path.isEmpty() && QFileInfo(path).isDir() ? path : QString();
}

} // namespace vt
