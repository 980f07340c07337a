#include "ui/dirtree.h"

#include "support/fakevolumes.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::FakeVolumeSource;

namespace {

QStringList childNames(QTreeWidgetItem *item)
{
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names << item->child(i)->text(0);
    return names;
}

// Two "mounts" made of temporary folders.
struct Volumes {
    QTemporaryDir diskDir, netDir;
    QString disk = QFileInfo(diskDir.path()).canonicalFilePath();
    QString net = QFileInfo(netDir.path()).canonicalFilePath();
    FakeVolumeSource source{{{disk, "Disk", TVolumeKind::Fixed}, {net, "Server", TVolumeKind::Remote}}};

    Volumes()
    {
        QDir d(disk);
        for (const char *path : {"Docs/a/deep", "docs", "beta", ".hidden/x", ".Trash-0/files/old"})
            d.mkpath(path);
        QFile::link(disk + "/beta", disk + "/link-to-beta");
        QFile(disk + "/file.txt").open(QIODevice::WriteOnly);
        QDir(net).mkpath("share/one");
    }
};

} // namespace

TEST(ParseMountInfo, RealFileSystemsOnly)
{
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
    EXPECT_EQ(VolumeOfPath(v, "/media/u/USB Stick/x"), 2);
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
    EXPECT_EQ(tree.GetSelectedDir(), "?");

    tree.expandItem(disk);
    // Both spellings are folders of their own; links, files and folders
    // inside the trash are left out, the trash itself is shown.
    EXPECT_EQ(childNames(disk), (QStringList{".hidden", ".Trash-0", "beta", "Docs", "docs"}));
    QTreeWidgetItem *trash = tree.FindDirNode(vol.disk + "/.Trash-0");
    ASSERT_TRUE(trash);
    tree.expandItem(trash);
    EXPECT_EQ(trash->childCount(), 0);

    tree.SetDirTypes(TDirTree::dtHidden);
    tree.expandItem(tree.topLevelItem(0));
    EXPECT_EQ(childNames(tree.topLevelItem(0)), (QStringList{".hidden", ".Trash-0"}));
}

TEST(DirTree, SelectsByPath)
{
    Volumes vol;
    TDirTree tree(nullptr, &vol.source);
    QSignalSpy selected(&tree, &TDirTree::FolderSelected);
    ASSERT_TRUE(tree.SetSelectedDir(vol.disk + "/Docs/a/deep/"));
    EXPECT_EQ(tree.GetSelectedDir(), vol.disk + "/Docs/a/deep");
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].toString(), vol.disk + "/Docs/a/deep");

    EXPECT_FALSE(tree.SetSelectedDir("?"));
    EXPECT_FALSE(tree.SetSelectedDir(""));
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
    vol.source.SetVolumes({{vol.disk, "Disk", TVolumeKind::Fixed}, {stick, "Stick", TVolumeKind::Removable}});
    QStringList roots;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        roots << TDirTree::PathOf(tree.topLevelItem(i));
    QStringList expected{vol.disk, stick};
    expected.sort();
    EXPECT_EQ(roots, expected);

    tree.SetDriveTypes({TVolumeKind::Fixed});
    ASSERT_EQ(tree.topLevelItemCount(), 1);

    ASSERT_TRUE(tree.SetSelectedDir(vol.disk + "/beta"));
    QDir(vol.disk + "/beta").removeRecursively();
    QDir(vol.disk).mkdir("gamma");
    // The open folder is watched: the node goes, the new folder comes, and
    // the selection moves to the parent.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return childNames(tree.topLevelItem(0)) == QStringList({".hidden", ".Trash-0", "Docs", "docs", "gamma"});
    })) << childNames(tree.topLevelItem(0)).join(",").toStdString();
    EXPECT_EQ(tree.GetSelectedDir(), vol.disk);
}

TEST(DirTree, NetworkFoldersAreReadOffTheWindowThread)
{
    Volumes vol;
    TDirTree tree(nullptr, &vol.source);
    QTreeWidgetItem *net = tree.topLevelItem(1);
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
