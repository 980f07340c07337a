/*
 * Checks the parser of the mount table and the folder tree, which gets its volumes from a fake
 * source and its folders from temporary directories on the real disk. Changing the source while a
 * tree is alive stands for plugging and unplugging, and the tests then look at roots, selection
 * and signals. Local folders are read during the call and can be checked directly, while network
 * folders and watched changes arrive later and are waited for. The tree holds a pointer to the
 * source, so the volumes are declared before the tree and outlive it.
 */
#include "ui/dirtree.h"

#include "support/fakevolumes.h"
#include "support/messagerecorder.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::FakeVolumeSource;

namespace {

// Names of the direct children in the order shown, so comparing the list checks the sorting as
// well.
QStringList childNames(QTreeWidgetItem *item)
{
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names << item->child(i)->text(0);
    return names;
}

// Two "mounts" made of temporary folders.
struct Volumes {
    // The order of these members matters: the paths are taken from the directories and the source
    // is built from both paths.
    QTemporaryDir diskDir, netDir;
    // The temporary folder may itself be reached through a link. The canonical form keeps
    // comparisons with the tree's paths exact.
    QString disk = QFileInfo(diskDir.path()).canonicalFilePath();
    QString net = QFileInfo(netDir.path()).canonicalFilePath();
    FakeVolumeSource source{{{disk, "Disk", TVolumeKind::Fixed}, {net, "Server", TVolumeKind::Remote}}};

    Volumes()
    {
        // "Docs" and "docs" side by side need a file system that tells upper and lower case apart.
        QDir d(disk);
        for (const char *path : {"Docs/a/deep", "docs", "beta", ".hidden/x", ".Trash-0/files/old"})
            d.mkpath(path);
        // The link and the plain file are there to be left out of the tree.
        QFile::link(disk + "/beta", disk + "/link-to-beta");
        QFile(disk + "/file.txt").open(QIODevice::WriteOnly);
        QDir(net).mkpath("share/one");
    }
};

} // namespace

TEST(ParseMountInfo, RealFileSystemsOnly)
{
    // The type and the device follow the lone hyphen. Five of the eight lines survive: proc, the
    // tmpfs at /run and the broken line go, while the tmpfs at /tmp stays. The result is sorted by
    // path, not in table order, so the CD comes second. A space in a path is written as a
    // backslash and octal 040, which has to be turned back.
    const QByteArray table =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "23 22 0:5 / /proc rw - proc proc rw\n"
        "24 22 0:20 / /run rw - tmpfs tmpfs rw\n"
        "25 22 0:21 / /tmp rw - tmpfs tmpfs rw\n"
        "26 22 8:17 / /media/u/USB\\040Stick rw - vfat /dev/sdb1 rw\n"
        "27 22 0:40 / /mnt/nas rw - nfs4 srv:/export rw\n"
        "28 22 11:0 / /media/cdrom rw - iso9660 /dev/sr0 ro\n"
        "garbage line\n";
    const QVector<TVolume> v = ParseMountInfo(table);
    ASSERT_EQ(v.size(), 5);
    EXPECT_EQ(v[0].RootPath, "/");
    EXPECT_EQ(v[0].Kind, TVolumeKind::Fixed);
    EXPECT_EQ(v[1].RootPath, "/media/cdrom");
    EXPECT_EQ(v[1].Kind, TVolumeKind::CdRom);
    EXPECT_EQ(v[2].RootPath, "/media/u/USB Stick");
    EXPECT_EQ(v[2].Kind, TVolumeKind::Removable);
    EXPECT_EQ(v[3].Kind, TVolumeKind::Remote);
    EXPECT_EQ(v[4].RootPath, "/tmp");
    // Made of the device number and the device name, so a change of either shows that another
    // medium is mounted.
    EXPECT_EQ(v[2].Identity, "8:17 /dev/sdb1"); // what tells one stick from the next
    // The deepest volume containing the path wins, here index 2 and not the root.
    EXPECT_EQ(VolumeOfPath(v, "/media/u/USB Stick/x"), 2);
    // The path begins with the same letters as the stick's but is no folder inside it: the match
    // must end at a separator, so this falls to the root.
    EXPECT_EQ(VolumeOfPath(v, "/media/u/USB Sticks"), 0);
}

TEST(DirTree, ReadsFoldersLazilyAndExactly)
{
    Volumes vol;
    TDirTree tree(nullptr, &vol.source);
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    QTreeWidgetItem *disk = tree.topLevelItem(0);
    EXPECT_EQ(disk->text(0), "Disk");
    // Not read yet: one placeholder gives the expand button.
    ASSERT_EQ(disk->childCount(), 1);
    EXPECT_TRUE(TDirTree::PathOf(disk->child(0)).isEmpty());
    // A question mark stands for no selection.
    EXPECT_EQ(tree.GetSelectedDir(), "?");

    // Expanding reads the folder during the call. Sorting ignores case, and "Docs" comes before
    // "docs" where only the case differs.
    tree.expandItem(disk);
    // Both spellings are folders of their own; links, files and folders
    // inside the trash are left out, the trash itself is shown.
    EXPECT_EQ(childNames(disk), (QStringList{".hidden", ".Trash-0", "beta", "Docs", "docs"}));
    QTreeWidgetItem *trash = tree.FindDirNode(vol.disk + "/.Trash-0");
    ASSERT_TRUE(trash);
    tree.expandItem(trash);
    EXPECT_EQ(trash->childCount(), 0);

    // Changing the types reloads the tree, so the root is fetched and expanded again instead of
    // using the earlier pointer. With this flag alone only hidden folders remain.
    tree.SetDirTypes(TDirTree::dtHidden);
    tree.expandItem(tree.topLevelItem(0));
    EXPECT_EQ(childNames(tree.topLevelItem(0)), (QStringList{".hidden", ".Trash-0"}));
}

TEST(DirTree, SelectsByPath)
{
    Volumes vol;
    TDirTree tree(nullptr, &vol.source);
    QSignalSpy selected(&tree, &TDirTree::FolderSelected);
    // None of the levels has been read yet; the walk reads them on its way down. The slash at the
    // end is dropped, and the signal comes once, for the folder reached and not for those passed.
    ASSERT_TRUE(tree.SetSelectedDir(vol.disk + "/Docs/a/deep/"));
    EXPECT_EQ(tree.GetSelectedDir(), vol.disk + "/Docs/a/deep");
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].toString(), vol.disk + "/Docs/a/deep");

    EXPECT_FALSE(tree.SetSelectedDir("?"));
    // Catches the message that an empty path brings up. The selection must survive the refusal.
    test::MessageRecorder messages;
    EXPECT_FALSE(tree.SetSelectedDir(""));
    EXPECT_EQ(messages.texts, QStringList{"Invalid Path Name"});
    EXPECT_EQ(tree.GetSelectedDir(), vol.disk + "/Docs/a/deep");
    // A folder that does not exist: the walk cannot reach it, nothing changes.
    EXPECT_FALSE(tree.SetSelectedDir(vol.disk + "/DOCS/a"));
    EXPECT_EQ(tree.GetSelectedDir(), vol.disk + "/Docs/a/deep");
}

TEST(DirTree, FollowsVolumesAndVanishingFolders)
{
    Volumes vol;
    TDirTree tree(nullptr, &vol.source);
    QTemporaryDir stickDir;
    const QString stick = QFileInfo(stickDir.path()).canonicalFilePath();
    // The server goes and the stick comes; the tree follows within the call, without the event
    // loop.
    vol.source.SetVolumes({{vol.disk, "Disk", TVolumeKind::Fixed}, {stick, "Stick", TVolumeKind::Removable}});
    QStringList roots;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        roots << TDirTree::PathOf(tree.topLevelItem(i));
    // Roots are ordered by path. Temporary folders have random names, so the expected order has to
    // be worked out by sorting.
    QStringList expected{vol.disk, stick};
    expected.sort();
    EXPECT_EQ(roots, expected);

    // The stick is still mounted, but its kind is no longer asked for.
    tree.SetDriveTypes({TVolumeKind::Fixed});
    ASSERT_EQ(tree.topLevelItemCount(), 1);

    ASSERT_TRUE(tree.SetSelectedDir(vol.disk + "/beta"));
    // Both changes are made behind the tree's back. It hears of them through the event loop, hence
    // the wait.
    QDir(vol.disk + "/beta").removeRecursively();
    QDir(vol.disk).mkdir("gamma");
    // The open folder is watched: the node goes, the new folder comes, and
    // the selection moves to the parent.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return childNames(tree.topLevelItem(0)) == QStringList({".hidden", ".Trash-0", "Docs", "docs", "gamma"});
    })) << childNames(tree.topLevelItem(0)).join(",").toStdString();
    EXPECT_EQ(tree.GetSelectedDir(), vol.disk);
}

TEST(DirTree, StartsAtItsInitialFolderOnlyWhenToldTo)
{
    Volumes vol;
    {
        // The last argument keeps the constructor from reading the volumes; they come with
        // ReadDrives().
        TDirTree tree(nullptr, &vol.source, false);
        EXPECT_EQ(tree.topLevelItemCount(), 0);
        tree.ReadDrives();
        EXPECT_EQ(tree.topLevelItemCount(), 2);
    }
    TDirTree tree(nullptr, &vol.source);
    EXPECT_FALSE(tree.HideSelection());
    // With HideSelection off, the selected folder must look the same when the window loses the
    // focus.
    EXPECT_EQ(tree.palette().color(QPalette::Inactive, QPalette::Highlight),
              tree.palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(tree.InitialDirectory(), QDir::currentPath());
    tree.SetInitialDirectory(vol.disk + "/docs");
    // Setting the folder only remembers it; the selection is made when the tree is shown.
    EXPECT_EQ(tree.GetSelectedDir(), "?");
    tree.show();
    EXPECT_EQ(tree.GetSelectedDir(), vol.disk + "/docs");
}

// After a reload or a vanished volume the owner always hears where the
// selection went, and every deleted folder node is reported.
TEST(DirTree, ASelectionThatCannotStayFallsBackAndIsReported)
{
    Volumes vol;
    QTemporaryDir stickDir;
    const QString stick = QFileInfo(stickDir.path()).canonicalFilePath();
    QDir(stick).mkpath("photos");
    vol.source.SetVolumes({{vol.disk, "Disk", TVolumeKind::Fixed}, {stick, "Stick", TVolumeKind::Fixed}});
    TDirTree tree(nullptr, &vol.source);
    QStringList deleted;
    // Called while the node can still be read, so its path is available in the handler.
    tree.OnDeleteItem = [&](TDirTree *, QTreeWidgetItem *node) { deleted << TDirTree::PathOf(node); };
    QSignalSpy selected(&tree, &TDirTree::FolderSelected);

    // A reload after the selected folder went: its volume's root.
    ASSERT_TRUE(tree.SetSelectedDir(vol.disk + "/beta"));
    ASSERT_TRUE(QDir(vol.disk + "/beta").removeRecursively());
    // The new types force a reload, and the selected folder is no longer on disk to be found
    // again.
    tree.SetDirTypes(TDirTree::dtAll | TDirTree::dtHidden);
    EXPECT_EQ(tree.GetSelectedDir(), vol.disk);
    EXPECT_EQ(selected.last()[0].toString(), vol.disk);
    EXPECT_TRUE(deleted.contains(vol.disk + "/beta"));

    // The volume of the selection vanishes: the last folder of the next one.
    ASSERT_TRUE(tree.SetSelectedDir(vol.disk + "/docs"));
    ASSERT_TRUE(tree.SetSelectedDir(stick + "/photos"));
    deleted.clear();
    vol.source.SetVolumes({{vol.disk, "Disk", TVolumeKind::Fixed}});
    EXPECT_EQ(tree.GetSelectedDir(), vol.disk + "/docs");
    EXPECT_EQ(selected.last()[0].toString(), vol.disk + "/docs");
    // Children are reported before their parent.
    EXPECT_EQ(deleted, (QStringList{stick + "/photos", stick}));

    // No volume left: the owner hears that nothing is selected.
    vol.source.SetVolumes({});
    EXPECT_EQ(tree.GetSelectedDir(), "?");
    // The signal carries an empty string where GetSelectedDir() gives a question mark.
    EXPECT_EQ(selected.last()[0].toString(), QString());
}

TEST(DirTree, NetworkFoldersAreReadOffTheWindowThread)
{
    Volumes vol;
    TDirTree tree(nullptr, &vol.source);
    QTreeWidgetItem *net = tree.topLevelItem(1);
    // The first level has to come from another thread, so the call returns false although the path
    // is good. The tree keeps the target and finishes the walk by itself, with no second call.
    EXPECT_FALSE(tree.SetSelectedDir(vol.net + "/share/one")); // under way
    EXPECT_TRUE(tree.IsReading(net));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree.GetSelectedDir() == vol.net + "/share/one"; }));

    // A network mount inside a local folder is read the same way.
    vol.source.SetVolumes({{vol.disk, "Disk", TVolumeKind::Fixed}, {vol.disk + "/beta", "NAS", TVolumeKind::Remote}});
    tree.expandItem(tree.topLevelItem(0));
    QTreeWidgetItem *mount = tree.FindDirNode(vol.disk + "/beta");
    ASSERT_TRUE(mount);
    tree.expandItem(mount);
    EXPECT_TRUE(tree.IsReading(mount));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tree.IsReading(mount); }));
}

// The tree's hooks and its noticing another disk at the same mount, each
// against the fake volumes.
TEST(DirTree, HooksDropsAndChangedDisks)
{
    struct Case {
        const char *name;
        std::function<void(Volumes &, TDirTree &)> run;
    };
    // Each case gets its own folders and tree from the loop at the end, so none depends on what
    // another left behind.
    const Case cases[] = {
        {"OnGetIcon may replace the icons of new nodes",
         [](Volumes &vol, TDirTree &tree) {
             QStringList seen;
             tree.OnGetIcon = [&](TDirTree *sender, QTreeWidgetItem *node) {
                 EXPECT_EQ(sender, &tree);
                 EXPECT_FALSE(node->icon(0).isNull()); // the system's icon came first
                 seen << TDirTree::PathOf(node);
                 // The odd size of 7 by 7 marks the icon as the handler's when the node is checked
                 // below.
                 QPixmap mark(7, 7);
                 mark.fill(Qt::red);
                 node->setIcon(0, QIcon(mark));
             };
             tree.expandItem(tree.topLevelItem(0));
             EXPECT_TRUE(seen.contains(vol.disk + "/Docs"));
             QTreeWidgetItem *docs = tree.FindDirNode(vol.disk + "/Docs");
             ASSERT_TRUE(docs);
             EXPECT_TRUE(docs->icon(0).availableSizes().contains(QSize(7, 7)));
         }},
        {"OnFindDir replaces the folder listing",
         [](Volumes &vol, TDirTree &tree) {
             QList<bool> firsts;
             // Asked once per entry. Setting result to 0 means that rec holds an entry; leaving it
             // alone ends the listing, which also makes every other folder here empty.
             tree.OnFindDir = [&](TDirTree *, const QString &path, TDirRec &rec, int &result, bool first) {
                 static const TDirRec listing[] = {{"Zeta", true, false, {}}, {"notes.txt", false, false, {}},
                                                   {".", true, false, {}}, {"Alpha", true, true, 42}};
                 // Static, because the position has to last from one call to the next; first sets
                 // it back for a new listing.
                 static int next = 0;
                 if (path != vol.disk)
                     return;
                 firsts << first;
                 if (first)
                     next = 0;
                 if (next < int(std::size(listing))) {
                     // Saved before rec is overwritten, so that an entry without data of its own
                     // passes on what came in. "Alpha" brings 42 and keeps it.
                     const QVariant parentData = rec.UserData;
                     rec = listing[next++];
                     if (!rec.UserData.isValid())
                         rec.UserData = parentData;
                     result = 0;
                 }
             };
             tree.expandItem(tree.topLevelItem(0));
             // The file and the "." entry are dropped, and the rest is sorted, although "Zeta" was
             // delivered first.
             EXPECT_EQ(childNames(tree.topLevelItem(0)), QStringList({"Alpha", "Zeta"}));
             EXPECT_EQ(firsts.value(0), true);
             EXPECT_EQ(firsts.count(true), 1);
             EXPECT_EQ(firsts.size(), 5); // four entries, then the end
             EXPECT_EQ(TDirTree::UserDataOf(tree.FindDirNode(vol.disk + "/Alpha")), QVariant(42));
             // Attributes from the handler are filtered like the system's.
             tree.SetDirTypes(TDirTree::dtNormal);
             tree.expandItem(tree.topLevelItem(0));
             EXPECT_EQ(childNames(tree.topLevelItem(0)), QStringList({"Zeta"}));
         }},
        {"Dropped local files reach OnDropFiles with the folder under the point",
         [](Volumes &vol, TDirTree &tree) {
             QStringList folders, files;
             Qt::KeyboardModifiers mods;
             tree.OnDropFiles = [&](TDirTree *, const QPoint &, const QString &folder, const QStringList &dropped,
                                    Qt::KeyboardModifiers modifiers) {
                 folders << folder;
                 files = dropped;
                 mods = modifiers;
             };
             // The tree must have a size and be laid out before the position of a node means
             // anything.
             tree.resize(300, 400);
             tree.show();
             QApplication::processEvents();
             auto drop = [&](const QPoint &at) {
                 QMimeData mime;
                 // The web address is there to be left out: three go in and two local paths
                 // arrive. They are passed on as plain paths, with the space intact.
                 mime.setUrls({QUrl::fromLocalFile(vol.disk + "/file.txt"), QUrl("http://127.0.0.1/x"),
                               QUrl::fromLocalFile("/tmp/b c.txt")});
                 // As the system delivers it: the drag enters, then drops.
                 QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                 // Item views take drag events on their viewport, not on the widget itself.
                 QApplication::sendEvent(tree.viewport(), &enter);
                 // The modifiers handed on are those held at the drop; the enter event had none.
                 QDropEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
                 QApplication::sendEvent(tree.viewport(), &event);
             };
             const QPoint onDisk = tree.visualItemRect(tree.topLevelItem(0)).center();
             drop(onDisk); // not accepting yet
             EXPECT_TRUE(folders.isEmpty());
             tree.SetAcceptDropFiles(true);
             drop(onDisk);
             EXPECT_EQ(folders, QStringList{vol.disk});
             EXPECT_EQ(files, QStringList({vol.disk + "/file.txt", "/tmp/b c.txt"}));
             EXPECT_EQ(mods, Qt::ShiftModifier | Qt::ControlModifier);
             // Only two closed roots are shown, so the bottom edge is empty. Without a folder
             // under the point the handler is not called and the count stays at 1.
             drop(QPoint(5, tree.viewport()->height() - 2)); // below every node
             EXPECT_EQ(folders.size(), 1);
         }},
        {"Another disk at the same mount is read anew",
         [](Volumes &vol, TDirTree &tree) {
             // The fourth value is the identity of the disk, which the tree compares to notice a
             // change under the same path.
             vol.source.SetVolumes({{vol.disk, "Disk", TVolumeKind::Fixed, "8:1 /dev/sdb1"}});
             ASSERT_TRUE(tree.SetSelectedDir(vol.disk + "/Docs/a"));
             // Same disk, new label: the folders read stay.
             vol.source.SetVolumes({{vol.disk, "Disk (renamed)", TVolumeKind::Fixed, "8:1 /dev/sdb1"}});
             EXPECT_TRUE(tree.FindDirNode(vol.disk + "/Docs/a"));
             EXPECT_EQ(tree.GetSelectedDir(), vol.disk + "/Docs/a");
             // Same path, other identity: what was read belongs to the old disk and is thrown
             // away, and the selection falls back to the root.
             vol.source.SetVolumes({{vol.disk, "Other disk", TVolumeKind::Fixed, "8:2 /dev/sdc1"}});
             QTreeWidgetItem *root = tree.topLevelItem(0);
             EXPECT_EQ(root->text(0), "Other disk");
             EXPECT_FALSE(tree.FindDirNode(vol.disk + "/Docs"));
             EXPECT_EQ(tree.GetSelectedDir(), vol.disk);
             ASSERT_EQ(root->childCount(), 1); // a placeholder until expanded
             // The fake swap left the real folders in place, so reading again finds "Docs".
             tree.expandItem(root);
             EXPECT_TRUE(tree.FindDirNode(vol.disk + "/Docs"));
         }},
    };
    for (const Case &c : cases) {
        // Adds the name of the case to its failures. An ASSERT inside a case leaves only its
        // lambda, so the remaining cases still run.
        SCOPED_TRACE(c.name);
        Volumes vol;
        TDirTree tree(nullptr, &vol.source);
        c.run(vol, tree);
    }
}
