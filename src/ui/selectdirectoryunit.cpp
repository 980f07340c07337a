/*
 * Shows the file system's folders as a tree inside the base dialog and keeps the path of the
 * current row in SelectedFolder. The tree's selection model reports each change of row to
 * StShellTreeView1FolderSelected, which is where that value gets set. The context menu first makes
 * the clicked row current, because NewFolder and RenameFolder take no index and work on the
 * current row.
 */
#include "ui/selectdirectoryunit.h"

#include "ui/languagefollow.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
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
    // The tree lets folders be made, renamed and moved by drag and drop, as
    // a desktop's folder tree does.
    FolderModel->setReadOnly(false);
    StShellTreeView1 = new QTreeView(pnlMain);
    StShellTreeView1->setModel(FolderModel);
    StShellTreeView1->setHeaderHidden(true);
    StShellTreeView1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    StShellTreeView1->setDragDropMode(QAbstractItemView::DragDrop);
    StShellTreeView1->setDefaultDropAction(Qt::MoveAction);
    StShellTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StShellTreeView1, &QWidget::customContextMenuRequested, this, &tfrmselectdirectory::ShowContextMenu);
    // Column 0 holds the folder name; the model's further columns are hidden.
    for (int column = 1; column < FolderModel->columnCount(); ++column)
        StShellTreeView1->hideColumn(column);
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(StShellTreeView1);

    // Open the tree down to the home folder without choosing it.
    for (QModelIndex index = FolderModel->index(QDir::homePath()); index.isValid(); index = index.parent())
        StShellTreeView1->expand(index);
    // Scrolling leaves the current index alone, so SelectedFolder is not set by it.
    StShellTreeView1->scrollTo(FolderModel->index(QDir::homePath()));

    // Must come after setModel, which gives the view a new selection model; a connection to an
    // earlier one would report nothing.
    connect(StShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &tfrmselectdirectory::StShellTreeView1FolderSelected);
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

// The description is set here only while the dialog is visible; showEvent fetches it for a dialog
// that is still hidden.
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

QModelIndex tfrmselectdirectory::NewFolder()
{
    const QModelIndex parent = StShellTreeView1->currentIndex();
    const QString path = FolderModel->filePath(parent);
    // filePath gives an empty string for an invalid index, so both tests end in an invalid result
    // before anything is created.
    if (!parent.isValid() || !QFileInfo(path).isDir())
        return {};
    const QString base = m_st.text(QStringLiteral("NewFolder"));
    // The plain name is tried first, then numbers from 2: if "New folder" and "New folder (2)"
    // both exist, the loop stops at "New folder (3)". A file of that name counts as taken too.
    QString name = base;
    for (int n = 2; QFileInfo::exists(QDir(path).filePath(name)); ++n)
        name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    const QModelIndex created = FolderModel->mkdir(parent, name);
    if (!created.isValid())
        return {};
    StShellTreeView1->expand(parent);
    // Making the new row current also runs StShellTreeView1FolderSelected, so SelectedFolder
    // follows before the name editor opens.
    StShellTreeView1->setCurrentIndex(created);
    StShellTreeView1->edit(created);
    return created;
}

void tfrmselectdirectory::RenameFolder()
{
    const QModelIndex current = StShellTreeView1->currentIndex();
    if (current.isValid())
        StShellTreeView1->edit(current);
}

void tfrmselectdirectory::ShowContextMenu(const QPoint &pos)
{
    const QModelIndex index = StShellTreeView1->indexAt(pos);
    if (index.isValid())
        StShellTreeView1->setCurrentIndex(index);
    QMenu menu(this);
    QAction *create = menu.addAction(m_st.text(QStringLiteral("MenuNewFolder")), this, [this] { NewFolder(); });
    QAction *rename = menu.addAction(m_st.text(QStringLiteral("MenuRename")), this, [this] { RenameFolder(); });
    // Depends on the row under the mouse, not on the current row: a click on empty space greys
    // both commands even when a folder is still current.
    create->setEnabled(index.isValid());
    rename->setEnabled(index.isValid());
    // pos is in the viewport's coordinates, as indexAt expects above, so it is the viewport that
    // maps it to the screen.
    menu.exec(StShellTreeView1->viewport()->mapToGlobal(pos));
}

void tfrmselectdirectory::StShellTreeView1FolderSelected(const QModelIndex &index)
{
    const QString path = FolderModel->filePath(index);
    // Anything that is not an existing folder clears the value, so the path of an earlier row
    // never stays behind.
    SelectedFolder = !path.isEmpty() && QFileInfo(path).isDir() ? path : QString();
}

} // namespace vt
