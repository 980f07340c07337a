#pragma once

#include "common/volumesource.h"

#include <QFileSystemWatcher>
#include <QPointer>
#include <QTreeWidget>

#include <functional>

namespace vt {

class TDirTree;

// One entry of a folder as an OnFindDir handler reports it.
struct TDirRec {
    QString Name;
    bool Directory = false;
    bool Hidden = false;
    // Handed on to the node made for the entry; the parent's when untouched.
    QVariant UserData;
};

// A tree of the computer's mounted volumes and their folders: one root node
// per volume, folders read when a node is expanded or a path selected, and
// volumes that are mounted or unmounted added and removed as they come and
// go. Folder names are shown and compared exactly as the file system spells
// them; symbolic links are not followed. Folders of network volumes are read
// on a worker thread, so a slow server never stalls the window.
class TDirTree : public QTreeWidget
{
    Q_OBJECT
public:
    enum TDirType { dtReadOnly = 1, dtHidden = 2, dtSystem = 4, dtArchive = 8, dtNormal = 16, dtAll = 32 };
    Q_DECLARE_FLAGS(TDirTypes, TDirType)

    // source: the volumes to show; the system's mount table when null. Not
    // owned unless made here. readOnStart: read the volumes now (otherwise
    // the tree stays empty until ReadDrives); when first shown without a
    // selection, the tree selects InitialDirectory.
    explicit TDirTree(QWidget *parent = nullptr, IVolumeSource *source = nullptr, bool readOnStart = true);

    // Selects the node of a folder, reading folders on the way. A folder that
    // does not exist selects the root of the current folder's volume; a path
    // that cannot be walked leaves the selection. An empty path is not a path
    // name: it shows "Invalid Path Name" and gives false; "?" gives false.
    bool SetSelectedDir(const QString &path);
    // The selected node's path, "?" when none is selected.
    QString GetSelectedDir() const;
    // The node of a folder already read, or null.
    QTreeWidgetItem *FindDirNode(const QString &path) const;

    void ReadDrives();
    // Adds and removes root nodes after the volumes changed; true when any did.
    bool UpdateDrives();

    TDirTypes DirTypes() const { return m_dirTypes; }
    void SetDirTypes(TDirTypes types);
    bool GoBelowRecycleBin() const { return m_goBelowRecycleBin; }
    void SetGoBelowRecycleBin(bool value);
    bool ReadOnStart() const { return m_readOnStart; }
    // The folder selected when the tree is first shown with nothing
    // selected: the current folder at creation unless set; empty means the
    // current folder.
    QString InitialDirectory() const { return m_initialDirectory; }
    void SetInitialDirectory(const QString &path) { m_initialDirectory = path; }
    // Whether the selection is drawn only while the tree has the focus
    // (off: it stays visible, so the chosen folder shows beside its list).
    bool HideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool value);
    // The last folder selected on a volume (its root until one was).
    QString LastPathOf(const QString &volumeRoot) const;
    bool FastLoad() const { return m_fastLoad; }
    void SetFastLoad(bool value) { m_fastLoad = value; }
    // Volume kinds shown; all by default.
    QList<TVolumeKind> DriveTypes() const { return m_driveTypes; }
    void SetDriveTypes(const QList<TVolumeKind> &kinds);
    // May veto a volume root or folder (full path) before it is shown.
    std::function<bool(const QString &path)> OnAddDir;
    // A folder node is about to be deleted (its children first).
    std::function<void(TDirTree *sender, QTreeWidgetItem *node)> OnDeleteItem;
    // Called after a node's icons are set; may change them.
    std::function<void(TDirTree *sender, QTreeWidgetItem *node)> OnGetIcon;
    // Lists a folder's entries in place of the file system: called with
    // first = true, then with false until result is not 0; 0 means rec holds
    // an entry. Runs on the window thread, network volumes too.
    std::function<void(TDirTree *sender, const QString &path, TDirRec &rec, int &result, bool first)> OnFindDir;
    // Local files dropped on a folder node, in the order given.
    std::function<void(TDirTree *sender, const QPoint &pos, const QString &folder, const QStringList &files,
                       Qt::KeyboardModifiers modifiers)>
        OnDropFiles;
    bool AcceptDropFiles() const { return m_acceptDropFiles; }
    void SetAcceptDropFiles(bool value);
    static QVariant UserDataOf(const QTreeWidgetItem *item);

    static QString PathOf(const QTreeWidgetItem *item);
    // Whether a folder's reading is still under way (network volumes).
    bool IsReading(const QTreeWidgetItem *item) const;

signals:
    // The selected folder changed; path is the folder's path, empty when no
    // folder is left to select (every volume has gone).
    void FolderSelected(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    struct Entry {
        QString name;
        bool hidden;
        QVariant userData = {};
    };
    QVector<Entry> FindWithHook(const QString &path, const QVariant &userData, bool firstOnly);
    QStringList DroppedFiles(const QDropEvent *event) const;
    // A volume whose mount now holds another disk gets its node read anew.
    bool RefreshChangedVolumes();
    void SetIcons(QTreeWidgetItem *item, const QIcon &icon);
    QTreeWidgetItem *AddRoot(const TVolume &volume, int index);
    bool AcceptDir(const QString &path) const;
    bool PassesAttributes(const Entry &entry) const;
    void ReadSubDirs(QTreeWidgetItem *item);
    void MergeChildren(QTreeWidgetItem *item, const QVector<Entry> &entries);
    void AddPlaceholder(QTreeWidgetItem *item);
    void CheckForSubDirs(QTreeWidgetItem *item);
    bool IsRemote(const QTreeWidgetItem *item) const;
    void Reload();
    // With nothing selected: a volume's last folder, else its root, and the
    // change handling for it.
    void SelectFallback();
    void NotifyDeletion(QTreeWidgetItem *item);
    void ItemExpanded(QTreeWidgetItem *item);
    void CurrentChanged(QTreeWidgetItem *current);
    void DirectoryChanged(const QString &path);
    void RemoveNode(QTreeWidgetItem *item);
    // The walk of SetSelectedDir; false while a folder on the way is read.
    bool Walk(const QString &path);

    static QVector<Entry> ListFolders(const QString &path);

    IVolumeSource *m_source;
    TDirTypes m_dirTypes = TDirTypes(dtNormal) | dtAll;
    bool m_goBelowRecycleBin = false;
    bool m_fastLoad = false;
    QList<TVolumeKind> m_driveTypes;
    QFileSystemWatcher m_watcher;
    QString m_pendingSelection;
    QHash<QString, int> m_reading; // paths being read on a worker, with a generation
    int m_generation = 0;
    bool m_acceptDropFiles = false;
    bool m_readOnStart = true;
    bool m_started = false; // shown once
    bool m_hideSelection = false;
    QString m_initialDirectory;
    QHash<QString, QString> m_lastPath; // volume root -> last folder selected on it
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TDirTree::TDirTypes)

} // namespace vt
