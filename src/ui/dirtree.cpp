/*
 * Shows volumes as top-level nodes and reads the folders below them on demand. An unread node
 * holds a placeholder child without a path, which lets it be opened. Expanding a node or walking
 * to a path calls ReadSubDirs, which lists local folders at once and remote ones on a pool thread;
 * either way MergeChildren brings the nodes into line with the list. The file watcher and the
 * volume source report later changes, and CurrentChanged passes the selection on as
 * FolderSelected.
 */
#include "ui/dirtree.h"

#include "common/messages.h"
#include "common/stringtable.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QMimeData>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QStyle>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <utility>

namespace vt {

namespace {

// Node state lives in the data of column 0. An empty PathRole marks a placeholder, ScannedRole
// says that the children have been read, and IdentityRole is set on volume roots to notice a
// changed disk.
constexpr int PathRole = Qt::UserRole;
constexpr int ScannedRole = Qt::UserRole + 1;
constexpr int RemoteRole = Qt::UserRole + 2;
constexpr int IdentityRole = Qt::UserRole + 3;
constexpr int UserDataRole = Qt::UserRole + 4;

// The root "/" already ends in a slash, so "/" and "home" give "/home", not "//home". Node lookup
// compares paths as strings, so paths of children must be built here.
QString childPath(const QString &parent, const QString &name)
{
    return parent.endsWith(QLatin1Char('/')) ? parent + name : parent + QLatin1Char('/') + name;
}

bool isTrashName(const QString &component)
{
    // A prefix test, because trash folders on mounted volumes carry the user id, as in
    // ".Trash-1000".
    return component.startsWith(QLatin1String(".Trash"));
}

// Inside a trash folder (the trash folder itself is not inside).
bool isBelowTrash(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The last component is not tested: "/mnt/.Trash-1000" is outside, "/mnt/.Trash-1000/files" is
    // inside.
    for (int i = 0; i + 1 < parts.size(); ++i) {
        if (isTrashName(parts.at(i)))
            return true;
        // A plain "Trash" counts just below ".local/share", so a user's own folder of that name
        // stays visible. The test i >= 2 keeps both look-backs inside the list.
        if (parts.at(i) == QLatin1String("Trash") && i >= 2 && parts.at(i - 1) == QLatin1String("share")
            && parts.at(i - 2) == QLatin1String(".local"))
            return true;
    }
    return false;
}

// Case decides when names are otherwise equal, so "Docs" and "docs" have a fixed order.
// MergeChildren needs the same order on each run to match existing nodes.
bool nameLess(const QString &a, const QString &b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

QIcon volumeIcon(TVolumeKind kind)
{
    QStyle *style = QApplication::style();
    switch (kind) {
    case TVolumeKind::Remote: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case TVolumeKind::CdRom: return style->standardIcon(QStyle::SP_DriveCDIcon);
    case TVolumeKind::Removable: return style->standardIcon(QStyle::SP_DriveFDIcon);
    default: return style->standardIcon(QStyle::SP_DriveHDIcon);
    }
}

} // namespace

// Without a source the tree makes its own system source. With readOnStart false it stays empty
// until the drives are read or a volume change is reported.
TDirTree::TDirTree(QWidget *parent, IVolumeSource *source, bool readOnStart)
    : QTreeWidget(parent)
    , m_source(source ? source : new TSystemVolumeSource(this))
    , m_driveTypes({TVolumeKind::Unknown, TVolumeKind::Removable, TVolumeKind::Fixed, TVolumeKind::Remote,
                    TVolumeKind::CdRom, TVolumeKind::RamDisk})
    , m_readOnStart(readOnStart)
    , m_initialDirectory(QDir::currentPath())
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemExpanded, this, &TDirTree::ItemExpanded);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) { CurrentChanged(current); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &TDirTree::DirectoryChanged);
    // One signal covers two cases: a volume came or went, or another disk now sits at the same
    // root. Each call handles one of them.
    connect(m_source, &IVolumeSource::VolumesChanged, this, [this] {
        UpdateDrives();
        RefreshChangedVolumes();
    });
    SetHideSelection(false);
    if (m_readOnStart)
        ReadDrives();
}

// m_started is set at the first show even when nothing gets selected, so a later show does not
// move the selection.
void TDirTree::showEvent(QShowEvent *event)
{
    QTreeWidget::showEvent(event);
    // Shown for the first time: the owner has set the tree up; a folder it
    // chose already stays.
    if (std::exchange(m_started, true) || currentItem() || topLevelItemCount() == 0)
        return;
    const QString start = m_initialDirectory.isEmpty() ? QDir::currentPath() : m_initialDirectory;
    // Checked here because SetSelectedDir would answer a missing folder by selecting a volume root
    // instead.
    if (QFileInfo(start).isDir())
        SetSelectedDir(start);
}

// Qt paints the selection of a view without focus in the inactive colours. Giving these the plain
// background and text colours makes it invisible; reading from the active group lets the call be
// undone.
void TDirTree::SetHideSelection(bool value)
{
    m_hideSelection = value;
    QPalette p = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        const QColor shown = p.color(QPalette::Active, role);
        const QColor hidden = p.color(QPalette::Active, role == QPalette::Highlight ? QPalette::Base : QPalette::Text);
        p.setColor(QPalette::Inactive, role, value ? hidden : shown);
    }
    setPalette(p);
}

QString TDirTree::LastPathOf(const QString &volumeRoot) const
{
    return m_lastPath.value(volumeRoot, volumeRoot);
}

// Empty for a null item and for a placeholder; callers use this to tell real folder nodes from the
// rest.
QString TDirTree::PathOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, PathRole).toString() : QString();
}

bool TDirTree::IsRemote(const QTreeWidgetItem *item) const
{
    return item && item->data(0, RemoteRole).toBool();
}

QVariant TDirTree::UserDataOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, UserDataRole) : QVariant();
}

// The owner's callback runs after the standard icon is set and can replace it.
void TDirTree::SetIcons(QTreeWidgetItem *item, const QIcon &icon)
{
    item->setIcon(0, icon);
    if (OnGetIcon)
        OnGetIcon(this, item);
}

bool TDirTree::IsReading(const QTreeWidgetItem *item) const
{
    return item && m_reading.contains(PathOf(item));
}

QString TDirTree::GetSelectedDir() const
{
    const QString path = PathOf(currentItem());
    // SetSelectedDir returns quietly on "?", so this result can be handed back to it without an
    // error message.
    return path.isEmpty() ? QStringLiteral("?") : path;
}

// Applies to volume roots as well as folders. OnAddDir is not asked about a folder that the trash
// rule has already refused.
bool TDirTree::AcceptDir(const QString &path) const
{
    if (!m_goBelowRecycleBin && isBelowTrash(path))
        return false;
    return !OnAddDir || OnAddDir(path);
}

// With dtNormal alone hidden folders drop out; with dtHidden alone just the hidden ones remain.
bool TDirTree::PassesAttributes(const Entry &entry) const
{
    if (m_dirTypes.testFlag(dtAll))
        return true;
    if (entry.hidden && !m_dirTypes.testFlag(dtHidden))
        return false;
    return m_dirTypes.testFlag(dtNormal) || entry.hidden;
}

void TDirTree::AddPlaceholder(QTreeWidgetItem *item)
{
    if (item->childCount() == 0)
        item->addChild(new QTreeWidgetItem(QStringList(QStringLiteral("…"))));
}

QTreeWidgetItem *TDirTree::AddRoot(const TVolume &volume, int index)
{
    auto *item = new QTreeWidgetItem(QStringList(volume.Label));
    item->setData(0, PathRole, volume.RootPath);
    item->setData(0, RemoteRole, volume.Kind == TVolumeKind::Remote);
    item->setData(0, IdentityRole, volume.Identity);
    item->setToolTip(0, volume.RootPath);
    insertTopLevelItem(index, item);
    SetIcons(item, volumeIcon(volume.Kind));
    // Only local disks are looked into in advance.
    const bool probe = !m_fastLoad && (volume.Kind == TVolumeKind::Fixed || volume.Kind == TVolumeKind::RamDisk);
    // Other volumes get a placeholder unseen, so their arrow may turn out to lead to nothing.
    if (probe)
        CheckForSubDirs(item);
    else
        AddPlaceholder(item);
    return item;
}

void TDirTree::ReadDrives()
{
    const QString selected = PathOf(currentItem());
    // clear() and the walk below would otherwise report passing selections. Walk reads the folders
    // itself and does not need the expanded signal.
    const QSignalBlocker block(this);
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    // The owner must hear of the nodes while they still exist, so this comes before clear().
    for (int i = 0; i < topLevelItemCount(); ++i)
        NotifyDeletion(topLevelItem(i));
    clear();
    m_reading.clear();
    // Background reads still under way belong to the old tree; the new number lets their results
    // be recognized and dropped.
    ++m_generation;
    for (const TVolume &volume : m_source->Volumes())
        if (m_driveTypes.contains(volume.Kind) && AcceptDir(volume.RootPath))
            AddRoot(volume, topLevelItemCount());
    if (!selected.isEmpty())
        Walk(selected);
}

// Adjusts the top-level nodes instead of rebuilding them, so volumes that stay keep their open
// folders. Returns whether a root was added or removed.
bool TDirTree::UpdateDrives()
{
    QVector<TVolume> wanted;
    for (const TVolume &volume : m_source->Volumes())
        if (m_driveTypes.contains(volume.Kind) && AcceptDir(volume.RootPath))
            wanted.append(volume);
    bool changed = false;
    // Runs backwards, so removing a node does not shift the ones still to be checked.
    for (int i = topLevelItemCount() - 1; i >= 0; --i) {
        const QString path = PathOf(topLevelItem(i));
        if (std::none_of(wanted.begin(), wanted.end(), [&](const TVolume &v) { return v.RootPath == path; })) {
            RemoveNode(topLevelItem(i));
            changed = true;
        }
    }
    const bool lostSelection = changed && !currentItem();
    // Finds the place by path: with roots "/" and "/mnt/b", a new "/mnt/a" stops at index 1 and
    // goes before "/mnt/b". The top-level nodes must be in ascending path order, or the loop can
    // stop before it meets an existing root.
    for (const TVolume &volume : wanted) {
        int index = 0;
        bool present = false;
        for (; index < topLevelItemCount(); ++index) {
            const QString path = PathOf(topLevelItem(index));
            if (path == volume.RootPath)
                present = true;
            if (path >= volume.RootPath)
                break;
        }
        if (!present) {
            AddRoot(volume, index);
            changed = true;
        }
    }
    // The owner learns where the selection went, also when its volume left.
    if (lostSelection)
        SelectFallback();
    else if (changed && currentItem())
        CurrentChanged(currentItem());
    return changed;
}

// Also runs on a pool thread for remote folders, so it must not touch the tree. Links are left
// out, which keeps the tree free of cycles; a leading dot marks a hidden folder.
QVector<TDirTree::Entry> TDirTree::ListFolders(const QString &path)
{
    QVector<Entry> entries;
    const QFileInfoList infos = QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden
                                                         | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &info : infos)
        if (info.isDir() && !info.isSymLink())
            entries.append({info.fileName(), info.fileName().startsWith(QLatin1Char('.'))});
    return entries;
}

QVector<TDirTree::Entry> TDirTree::FindWithHook(const QString &path, const QVariant &userData, bool firstOnly)
{
    QVector<Entry> entries;
    int result = 0;
    for (bool first = true;; first = false) {
        TDirRec rec;
        rec.UserData = userData;
        // Preset to 1, so a hook that does not set 0 ends the loop. The hook is called with first
        // = true once, then with false until it reports another result.
        result = 1;
        OnFindDir(this, path, rec, result, first);
        if (result != 0)
            break;
        // Such names would break the paths built from them; they are skipped and the hook is asked
        // for the next entry.
        if (!rec.Directory || rec.Name.isEmpty() || rec.Name == QLatin1String(".") || rec.Name == QLatin1String("..")
            || rec.Name.contains(QLatin1Char('/')))
            continue;
        entries.append({rec.Name, rec.Hidden, rec.UserData});
        if (firstOnly && AcceptDir(childPath(path, rec.Name)) && PassesAttributes(entries.last()))
            break;
    }
    return entries;
}

// Decides whether the node gets an arrow, by adding a placeholder as soon as one acceptable
// subfolder is found. The hook, if set, replaces the disk; a remote folder is not looked into,
// since that could block the window.
void TDirTree::CheckForSubDirs(QTreeWidgetItem *item)
{
    if (OnFindDir) {
        const QString path = PathOf(item);
        for (const Entry &entry : FindWithHook(path, UserDataOf(item), true)) {
            // The list can start with entries that were refused on the way to the first good one,
            // so the test is repeated.
            if (AcceptDir(childPath(path, entry.name)) && PassesAttributes(entry)) {
                AddPlaceholder(item);
                return;
            }
        }
        return;
    }
    if (IsRemote(item)) {
        AddPlaceholder(item);
        return;
    }
    const QString path = PathOf(item);
    // An iterator can stop at the first match, where a full listing would read a large folder to
    // its end.
    QDirIterator it(path, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (it.fileInfo().isSymLink() || !it.fileInfo().isDir())
            continue;
        if (AcceptDir(childPath(path, name)) && PassesAttributes({name, name.startsWith(QLatin1Char('.'))})) {
            AddPlaceholder(item);
            return;
        }
    }
}

void TDirTree::ReadSubDirs(QTreeWidgetItem *item)
{
    const QString path = PathOf(item);
    // Nothing to do for a placeholder, a folder already read or one being read; this makes
    // repeated calls cheap for Walk and ItemExpanded.
    if (path.isEmpty() || item->data(0, ScannedRole).toBool() || m_reading.contains(path))
        return;
    // The hook is called directly in this thread, for remote folders too.
    if (OnFindDir) {
        MergeChildren(item, FindWithHook(path, UserDataOf(item), false));
        return;
    }
    if (!IsRemote(item)) {
        MergeChildren(item, ListFolders(path));
        return;
    }
    const int generation = m_generation;
    m_reading.insert(path, generation);
    auto promise = std::make_shared<QPromise<QVector<Entry>>>();
    auto *watcher = new QFutureWatcher<QVector<Entry>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, path, generation] {
        watcher->deleteLater();
        // A read started in generation 4 is ignored if the path has since been removed (-1) or is
        // being read again in generation 5.
        if (m_reading.value(path, -1) != generation)
            return;
        m_reading.remove(path);
        const QVector<Entry> entries = watcher->future().resultCount() ? watcher->future().result() : QVector<Entry>();
        // The node is looked up anew, as the one that started the read may have been deleted
        // meanwhile.
        if (QTreeWidgetItem *node = FindDirNode(path))
            MergeChildren(node, entries);
        if (!m_pendingSelection.isEmpty() && m_reading.isEmpty()) {
            // Emptied before the call, because the walk may meet the next unread remote level and
            // store the path again.
            const QString pending = std::exchange(m_pendingSelection, QString());
            SetSelectedDir(pending);
        }
    });
    // Set after the connection is made, so that the finished signal cannot be missed.
    watcher->setFuture(promise->future());
    promise->start();
    // The task holds just the shared promise and the path, so it does not depend on the tree still
    // existing when it ends.
    QThreadPool::globalInstance()->start([promise, path] {
        promise->addResult(ListFolders(path));
        promise->finish();
    });
}

// Brings the children into line with the entries. Nodes whose folder still exists are kept, with
// their subtrees and expanded state; the others, and the placeholder, are removed.
void TDirTree::MergeChildren(QTreeWidgetItem *item, const QVector<Entry> &entries)
{
    const QString path = PathOf(item);
    item->setData(0, ScannedRole, true);
    // A folder once read is followed, so its nodes never go stale.
    if (!IsRemote(item) && !m_watcher.directories().contains(path))
        m_watcher.addPath(path);
    QStringList names;
    QHash<QString, QVariant> userData;
    for (const Entry &entry : entries) {
        if (AcceptDir(childPath(path, entry.name)) && PassesAttributes(entry) && !names.contains(entry.name)) {
            names << entry.name;
            // A folder without user data of its own inherits that of its parent. A repeated name
            // is dropped, the first one counts.
            userData.insert(entry.name, entry.userData.isValid() ? entry.userData : UserDataOf(item));
        }
    }
    std::sort(names.begin(), names.end(), nameLess);

    for (int i = item->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *child = item->child(i);
        if (PathOf(child).isEmpty() || !names.contains(child->text(0)))
            RemoveNode(child);
    }
    // The remaining children are a sorted part of names, so one pass is enough: children a, c and
    // names a, b, c keep a, insert b at index 1 and then find c at index 2.
    int index = 0;
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    // A network mount inside a local folder is not looked into either.
    const QVector<TVolume> volumes = m_source->Volumes();
    auto remote = [&](const QString &child) {
        if (IsRemote(item))
            return true;
        const int v = VolumeOfPath(volumes, child);
        return v >= 0 && volumes.at(v).Kind == TVolumeKind::Remote;
    };
    for (const QString &name : names) {
        if (index < item->childCount() && item->child(index)->text(0) == name) {
            ++index;
            continue;
        }
        auto *child = new QTreeWidgetItem(QStringList(name));
        child->setData(0, PathRole, childPath(path, name));
        child->setData(0, RemoteRole, remote(childPath(path, name)));
        child->setData(0, UserDataRole, userData.value(name));
        item->insertChild(index++, child);
        SetIcons(child, folder);
        // Runs last because it reads the path, remote flag and user data set above. It adds at
        // most a placeholder, so reading goes no deeper than one level.
        CheckForSubDirs(child);
    }
}

// Reports children before their parent and leaves out placeholders, which the owner never saw as
// folders.
void TDirTree::NotifyDeletion(QTreeWidgetItem *item)
{
    if (!OnDeleteItem)
        return;
    for (int i = 0; i < item->childCount(); ++i)
        NotifyDeletion(item->child(i));
    if (!PathOf(item).isEmpty())
        OnDeleteItem(this, item);
}

void TDirTree::RemoveNode(QTreeWidgetItem *item)
{
    NotifyDeletion(item);
    // Walks the whole subtree to drop its watches and running reads; dropping a read makes its
    // late result count as outdated.
    QList<QTreeWidgetItem *> pending{item};
    while (!pending.isEmpty()) {
        QTreeWidgetItem *node = pending.takeLast();
        const QString path = PathOf(node);
        if (!path.isEmpty()) {
            m_watcher.removePath(path);
            m_reading.remove(path);
        }
        for (int i = 0; i < node->childCount(); ++i)
            pending << node->child(i);
    }
    // If the selection is the node or lies below it, it moves to the parent before the deletion,
    // so Qt does not pick a neighbour. For a volume root that means no selection.
    for (QTreeWidgetItem *up = currentItem(); up; up = up->parent()) {
        if (up == item) {
            setCurrentItem(item->parent());
            break;
        }
    }
    delete item;
}

// The wait cursor covers local reading; a remote read returns at once and goes on in the
// background.
void TDirTree::ItemExpanded(QTreeWidgetItem *item)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ReadSubDirs(item);
    QApplication::restoreOverrideCursor();
}

void TDirTree::DirectoryChanged(const QString &path)
{
    QTreeWidgetItem *node = FindDirNode(path);
    // The watch has outlived its node, so it is given up.
    if (!node) {
        m_watcher.removePath(path);
        return;
    }
    if (!QFileInfo(path).isDir()) {
        // A vanished volume root stays here; UpdateDrives is what removes roots.
        if (node->parent())
            RemoveNode(node);
        return;
    }
    // Calls MergeChildren directly, because ReadSubDirs skips a folder that has already been read.
    MergeChildren(node, OnFindDir ? FindWithHook(path, UserDataOf(node), false) : ListFolders(path));
}

void TDirTree::CurrentChanged(QTreeWidgetItem *current)
{
    const QString path = PathOf(current);
    if (path.isEmpty())
        return;
    // Another disk in the drive: its old folders are gone with it.
    if (RefreshChangedVolumes() && currentItem() != current)
        return;
    // Remote folders are not checked, since asking a slow server would block the window.
    if (!IsRemote(current) && !QFileInfo(path).isDir() && current->parent()) {
        RemoveNode(current); // the folder has gone; its parent becomes current
        return;
    }
    // Wraps the root paths for VolumeOfPath. The order is that of the top-level nodes, so the
    // result is also a node index.
    QVector<TVolume> roots;
    for (int i = 0; i < topLevelItemCount(); ++i)
        roots.append({PathOf(topLevelItem(i)), QString(), TVolumeKind::Unknown});
    // Remembered per volume, so SelectFallback can return to the folder last used there.
    if (const int v = VolumeOfPath(roots, path); v >= 0)
        m_lastPath.insert(roots.at(v).RootPath, path);
    emit FolderSelected(path);
}

// Looks among loaded nodes and never reads from disk, so null can also mean that a folder has not
// been opened yet. Below the root "/mnt" the path "/mnt/a/b" is followed as a, then b.
QTreeWidgetItem *TDirTree::FindDirNode(const QString &path) const
{
    QVector<TVolume> roots;
    for (int i = 0; i < topLevelItemCount(); ++i)
        roots.append({PathOf(topLevelItem(i)), QString(), TVolumeKind::Unknown});
    const int v = VolumeOfPath(roots, path);
    if (v < 0)
        return nullptr;
    QTreeWidgetItem *node = topLevelItem(v);
    const QStringList parts = path.mid(roots.at(v).RootPath.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < node->childCount() && !next; ++i)
            if (PathOf(node->child(i)) == childPath(PathOf(node), part))
                next = node->child(i);
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

bool TDirTree::SetSelectedDir(const QString &path)
{
    if (path.isEmpty()) {
        showError(StringTable(QStringLiteral("dirtree")).text(QStringLiteral("InvalidPath")));
        return false;
    }
    if (path == QLatin1String("?"))
        return false;
    QString target = QDir::cleanPath(path);
    const QFileInfo info(target);
    if (info.isDir()) {
        // The tree contains no links, so a path through a link must be resolved to its real folder
        // before it can be found.
        if (!info.canonicalFilePath().isEmpty())
            target = info.canonicalFilePath();
    } else {
        // The folder does not exist: the root of the volume that holds the current directory is
        // selected instead.
        QVector<TVolume> volumes;
        for (int i = 0; i < topLevelItemCount(); ++i)
            volumes.append({PathOf(topLevelItem(i)), QString(), TVolumeKind::Unknown});
        const int v = VolumeOfPath(volumes, QDir::currentPath());
        if (v < 0)
            return false;
        target = volumes.at(v).RootPath;
    }
    return Walk(target);
}

// Follows the path from its volume root and reads each level on the way. False means that the
// folder is not shown, or that a remote level is still being read and the walk will be resumed.
bool TDirTree::Walk(const QString &path)
{
    QVector<TVolume> roots;
    for (int i = 0; i < topLevelItemCount(); ++i)
        roots.append({PathOf(topLevelItem(i)), QString(), TVolumeKind::Unknown});
    const int v = VolumeOfPath(roots, path);
    if (v < 0)
        return false;
    QTreeWidgetItem *node = topLevelItem(v);
    const QStringList parts = path.mid(roots.at(v).RootPath.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        ReadSubDirs(node);
        if (IsReading(node)) {
            // The whole path is stored; once no read is left, the handler in ReadSubDirs starts
            // again from the root and gets one level further.
            m_pendingSelection = path;
            return false;
        }
        QTreeWidgetItem *next = nullptr;
        const QString wanted = childPath(PathOf(node), part);
        for (int i = 0; i < node->childCount() && !next; ++i)
            if (PathOf(node->child(i)) == wanted)
                next = node->child(i);
        if (!next)
            return false;
        node = next;
    }
    // Opens the ancestors but not the folder itself. They have been read above, so expanding them
    // reads nothing again.
    for (QTreeWidgetItem *up = node->parent(); up; up = up->parent())
        up->setExpanded(true);
    setCurrentItem(node);
    scrollToItem(node);
    return true;
}

void TDirTree::Reload()
{
    const QString selected = PathOf(currentItem());
    ReadDrives();
    // ReadDrives has already tried this with signals blocked. A second walk is needed just when it
    // did not reach the folder.
    if (!selected.isEmpty() && PathOf(currentItem()) != selected)
        Walk(selected);
    if (currentItem() || selected.isEmpty())
        return;
    // The folder is not shown any more: its volume's root, else another
    // volume's last folder.
    QVector<TVolume> roots;
    for (int i = 0; i < topLevelItemCount(); ++i)
        roots.append({PathOf(topLevelItem(i)), QString(), TVolumeKind::Unknown});
    // A remote folder still being read also comes here: its root is selected for now, and the
    // pending selection moves on later.
    if (const int v = VolumeOfPath(roots, selected); v >= 0)
        Walk(roots.at(v).RootPath);
    if (!currentItem())
        SelectFallback();
}

void TDirTree::SelectFallback()
{
    if (topLevelItemCount() == 0) {
        // The empty path tells the owner that no volume is left.
        emit FolderSelected(QString());
        return;
    }
    // A volume that can be entered without reading a disk first.
    QTreeWidgetItem *root = topLevelItem(topLevelItemCount() - 1);
    // Takes the first root that has no children or whose children are real folders. If each root
    // still holds a placeholder, the last one is used.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *candidate = topLevelItem(i);
        if (candidate->childCount() == 0 || !PathOf(candidate->child(0)).isEmpty()) {
            root = candidate;
            break;
        }
    }
    const QString last = LastPathOf(PathOf(root));
    {
        // Blocks the steps in between, so the owner gets one report from the call to
        // CurrentChanged below.
        const QSignalBlocker block(this);
        if (!QFileInfo(last).isDir() || !Walk(last) || PathOf(currentItem()) != last)
            setCurrentItem(root);
    }
    CurrentChanged(currentItem());
}

void TDirTree::SetDirTypes(TDirTypes types)
{
    if (types == m_dirTypes)
        return;
    m_dirTypes = types;
    // Existing nodes were filtered by the old types, so the tree is built again.
    Reload();
}

void TDirTree::SetGoBelowRecycleBin(bool value)
{
    if (value == m_goBelowRecycleBin)
        return;
    m_goBelowRecycleBin = value;
    Reload();
}

void TDirTree::SetDriveTypes(const QList<TVolumeKind> &kinds)
{
    m_driveTypes = kinds;
    UpdateDrives();
}

// Compares the identity of each root with that of the volume now mounted there and empties the
// roots that differ. Roots without a volume are left to UpdateDrives. Returns whether a disk was
// changed.
bool TDirTree::RefreshChangedVolumes()
{
    bool changed = false;
    const QVector<TVolume> volumes = m_source->Volumes();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *root = topLevelItem(i);
        const auto it = std::find_if(volumes.begin(), volumes.end(),
                                     [&](const TVolume &v) { return v.RootPath == PathOf(root); });
        if (it == volumes.end() || it->Identity == root->data(0, IdentityRole).toString())
            continue;
        changed = true;
        // Remembered first, so the selection moving to the root below does
        // not find the change again.
        root->setData(0, IdentityRole, it->Identity);
        // Without this ReadSubDirs would take the new disk as already read.
        root->setData(0, ScannedRole, false);
        root->setText(0, it->Label);
        m_watcher.removePath(it->RootPath);
        m_reading.remove(it->RootPath);
        // RemoveNode moves a selection inside the old folders up to the root.
        while (root->childCount() > 0)
            RemoveNode(root->child(root->childCount() - 1));
        // Closed, so opening it reads the new disk.
        root->setExpanded(false);
        if (!m_fastLoad && (it->Kind == TVolumeKind::Fixed || it->Kind == TVolumeKind::RamDisk))
            CheckForSubDirs(root);
        else
            AddPlaceholder(root);
    }
    return changed;
}

void TDirTree::SetAcceptDropFiles(bool value)
{
    m_acceptDropFiles = value;
    setAcceptDrops(value);
    // Drag events of a scroll area arrive at its viewport, so that has to accept drops too.
    viewport()->setAcceptDrops(value);
}

QStringList TDirTree::DroppedFiles(const QDropEvent *event) const
{
    QStringList files;
    if (const QMimeData *mime = event->mimeData())
        for (const QUrl &url : mime->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    return files;
}

void TDirTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_acceptDropFiles)
        return QTreeWidget::dragEnterEvent(event);
    if (DroppedFiles(event).isEmpty())
        return event->ignore();
    event->acceptProposedAction();
}

void TDirTree::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_acceptDropFiles)
        return QTreeWidget::dragMoveEvent(event);
    // Refused over empty space and placeholders, so the cursor shows beforehand where a drop would
    // work.
    if (DroppedFiles(event).isEmpty() || PathOf(itemAt(event->position().toPoint())).isEmpty())
        return event->ignore();
    event->acceptProposedAction();
}

void TDirTree::dropEvent(QDropEvent *event)
{
    if (!m_acceptDropFiles)
        return QTreeWidget::dropEvent(event);
    const QPoint pos = event->position().toPoint();
    const QString folder = PathOf(itemAt(pos));
    const QStringList files = DroppedFiles(event);
    // Outside every folder node (or on a placeholder) a drop does nothing.
    if (folder.isEmpty() || files.isEmpty())
        return event->ignore();
    event->acceptProposedAction();
    if (OnDropFiles)
        OnDropFiles(this, pos, folder, files, event->modifiers());
}

} // namespace vt
