/*
 * Lets the user copy META tags from a source file into a target HTML file. The target side is a
 * folder tree with a file list; the source side is either a second such pair or the files of the
 * project, switched by two radio buttons. A drop and the insert button meet in
 * InsertIntoSelectedTarget, which takes the target from the list's selection, and ConfirmInsert
 * then asks before anything is written. Each tree and its list follow one another, with
 * m_following stopping the echo. The folders and the splitter position are restored at creation
 * and saved on destruction.
 */
#include "submission/metatagexplorer.h"

#include "common/format.h"
#include "common/globvars.h"
#include "common/inifile.h"
#include "common/messages.h"
#include "common/savefailures.h"
#include "data/projectdata.h"
#include "submission/engine/metatagsinsert.h"
#include "submission/mtfilelistbox.h"
#include "ui/dirtree.h"
#include "ui/languagefollow.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QScopedValueRollback>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vt {

namespace {

const QString kSection = QStringLiteral("TfrmMTExplorer");
// Shared by the shortcut and the button's tool tip, so the key shown is the key that works.
const QKeySequence kInsertKey(Qt::CTRL | Qt::Key_I);
// Project tree items show a title; the path needed for inserting is kept under this role.
constexpr int FileRole = Qt::UserRole;

QString placementFile()
{
    return GlobaleVariablen.ProgrammPfad + QStringLiteral("mtex.ini");
}

} // namespace

tfrmmtexplorer::tfrmmtexplorer(QWidget *parent, IVolumeSource *volumes)
    : TfrmVTDialogfeld(parent)
{
    setObjectName(QStringLiteral("frmMTExplorer"));
    SetHelpContext(32);
    setMinimumSize(590, 460);
    resize(790, 560);
    // There is nothing to accept at the end: each insertion is confirmed and carried out while the
    // window is open, and the remaining button is labelled as Close.
    btnOK->hide();

    Splitter = new QSplitter(Qt::Horizontal, pnlMain);
    // Keeps either side from being dragged down to nothing.
    Splitter->setChildrenCollapsible(false);

    grpZiel = new QGroupBox(Splitter);
    grpZiel->setObjectName(QStringLiteral("grpZiel"));
    lblZiel = new QLabel(grpZiel);
    lblZiel->setWordWrap(true);
    StShellTreeViewZiel = new TDirTree(grpZiel, volumes);
    StShellTreeViewZiel->setObjectName(QStringLiteral("StShellTreeViewZiel"));
    FileListZiel = new TMTFileListBox(grpZiel);
    FileListZiel->setObjectName(QStringLiteral("FileListZiel"));
    FileListZiel->SetMask(QStringLiteral("*.htm"));
    FileListZiel->SetDropTarget(true);
    StatusBarZiel = new QStatusBar(grpZiel);
    StatusBarZiel->setSizeGripEnabled(false);
    auto *zielLayout = new QVBoxLayout(grpZiel);
    zielLayout->addWidget(lblZiel);
    zielLayout->addWidget(StShellTreeViewZiel, 3);
    zielLayout->addWidget(FileListZiel, 2);
    zielLayout->addWidget(StatusBarZiel);

    grpQuelle = new QGroupBox(Splitter);
    grpQuelle->setObjectName(QStringLiteral("grpQuelle"));
    rdgrpAuswahlQuelle = new QGroupBox(grpQuelle);
    rdgrpAuswahlQuelle->setObjectName(QStringLiteral("rdgrpAuswahlQuelle"));
    rbExplorer = new QRadioButton(rdgrpAuswahlQuelle);
    rbProjekt = new QRadioButton(rdgrpAuswahlQuelle);
    rbExplorer->setChecked(true);
    auto *radios = new QHBoxLayout(rdgrpAuswahlQuelle);
    radios->addWidget(rbExplorer);
    radios->addWidget(rbProjekt);
    // One connection is enough. The two buttons exclude each other, so choosing either one toggles
    // rbExplorer.
    connect(rbExplorer, &QRadioButton::toggled, this, &tfrmmtexplorer::rdgrpAuswahlQuelleClick);

    pnlExplorer = new QWidget(grpQuelle);
    StShellTreeViewQuelle = new TDirTree(pnlExplorer, volumes);
    StShellTreeViewQuelle->setObjectName(QStringLiteral("StShellTreeViewQuelle"));
    FileListQuelle = new TMTFileListBox(pnlExplorer);
    FileListQuelle->setObjectName(QStringLiteral("FileListQuelle"));
    FileListQuelle->SetMask(QStringLiteral("*.mtg;*.htm"));
    FileListQuelle->SetDragSource(true);
    auto *explorerLayout = new QVBoxLayout(pnlExplorer);
    explorerLayout->setContentsMargins(0, 0, 0, 0);
    explorerLayout->addWidget(StShellTreeViewQuelle, 3);
    explorerLayout->addWidget(FileListQuelle, 2);

    pnlProjekt = new QWidget(grpQuelle);
    tvTextItems = new QTreeWidget(pnlProjekt);
    tvTextItems->setObjectName(QStringLiteral("tvTextItems"));
    tvTextItems->setHeaderHidden(true);
    // Mouse events of an item view arrive at its viewport, so a filter on the tree widget itself
    // would not see the presses and moves that start a drag.
    tvTextItems->viewport()->installEventFilter(this);
    auto *projectLayout = new QVBoxLayout(pnlProjekt);
    projectLayout->setContentsMargins(0, 0, 0, 0);
    projectLayout->addWidget(tvTextItems);
    // Matches rbExplorer, which was checked before its signal was connected and so did not run the
    // handler.
    pnlProjekt->hide();

    StatusBarQuelle = new QStatusBar(grpQuelle);
    StatusBarQuelle->setSizeGripEnabled(false);
    auto *quelleLayout = new QVBoxLayout(grpQuelle);
    quelleLayout->addWidget(rdgrpAuswahlQuelle);
    quelleLayout->addWidget(pnlExplorer, 1);
    quelleLayout->addWidget(pnlProjekt, 1);
    quelleLayout->addWidget(StatusBarQuelle);

    auto *layout = new QVBoxLayout(pnlMain);
    layout->addWidget(Splitter);

    connect(StShellTreeViewZiel, &TDirTree::FolderSelected, this, &tfrmmtexplorer::StShellTreeViewZielFolderSelected);
    connect(StShellTreeViewQuelle, &TDirTree::FolderSelected, this, &tfrmmtexplorer::StShellTreeViewQuelleFolderSelected);
    connect(FileListZiel, &TMTFileListBox::SourceDropped, this, &tfrmmtexplorer::FileListZielDragDrop);
    connect(FileListZiel, &TMTFileListBox::OnChange, this, &tfrmmtexplorer::FileListZielChange);
    connect(FileListQuelle, &TMTFileListBox::OnChange, this, &tfrmmtexplorer::FileListQuelleChange);
    connect(FileListQuelle, &TMTFileListBox::DragEnded, FileListQuelle, &TMTFileListBox::Update);
    // The project tree chosen by keyboard names its source as a mouse press does.
    connect(tvTextItems, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { tvTextItemsMouseDown(item); });

    // The keyboard's road to what a drop does: the selected source into the
    // selected target file.
    btnEinfuegen = new QPushButton(pnlButtons);
    btnEinfuegen->setObjectName(QStringLiteral("btnEinfuegen"));
    btnEinfuegen->setGeometry(0, 6, 90, 23);
    btnEinfuegen->setProperty("Tag", 1);
    connect(btnEinfuegen, &QPushButton::clicked, this, &tfrmmtexplorer::btnEinfuegenClick);
    // The shortcut clicks the button instead of calling the handler, so it does nothing while the
    // button is disabled.
    auto *insert = new QShortcut(kInsertKey, this);
    connect(insert, &QShortcut::activated, btnEinfuegen, &QPushButton::click);
    for (TMTFileListBox *list : {FileListZiel, FileListQuelle})
        connect(list, &TMTFileListBox::OnChange, this, &tfrmmtexplorer::UpdateInsertButton);
    // Must stay after the connection that runs tvTextItemsMouseDown for the same signal. Qt calls
    // slots in the order they were connected, so ProjectSource already belongs to the new item
    // when the button's state is worked out.
    connect(tvTextItems, &QTreeWidget::currentItemChanged, this, &tfrmmtexplorer::UpdateInsertButton);
    // The radio buttons decide which source counts, so a switch can enable or disable the button
    // without a change of selection.
    connect(rbExplorer, &QRadioButton::toggled, this, &tfrmmtexplorer::UpdateInsertButton);
    UpdateInsertButton();

    // Needs the splitter, both lists and both trees, so it comes after they are built and
    // connected.
    FormCreate();
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

// The lists and the splitter can still be read here, because child widgets are deleted later, in
// the QWidget destructor.
tfrmmtexplorer::~tfrmmtexplorer()
{
    SavePlacement();
}

void tfrmmtexplorer::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    SetWndDescription(m_st.text(QStringLiteral("ST_3")));
    grpZiel->setTitle(m_st.text(QStringLiteral("grpZiel")));
    lblZiel->setText(m_st.text(QStringLiteral("lblZiel")));
    grpQuelle->setTitle(m_st.text(QStringLiteral("grpQuelle")));
    rdgrpAuswahlQuelle->setTitle(m_st.text(QStringLiteral("rdgrpAuswahlQuelle")));
    rdgrpAuswahlQuelle->setToolTip(m_st.text(QStringLiteral("rdgrpAuswahlQuelleHint")));
    rbExplorer->setText(m_st.text(QStringLiteral("Quelle0")));
    rbProjekt->setText(m_st.text(QStringLiteral("Quelle1")));
    btnAbbruch->setText(m_st.text(QStringLiteral("btnClose")));
    btnEinfuegen->setText(m_st.text(QStringLiteral("btnEinfuegen")));
    btnEinfuegen->setToolTip(Format(m_st.text(QStringLiteral("btnEinfuegenHint")),
                                    kInsertKey.toString(QKeySequence::NativeText)));
}

// Restores the splitter and gives each list and tree a common starting folder. A missing or gone
// folder falls back first to the list's own directory and then to the root.
void tfrmmtexplorer::FormCreate()
{
    IniFile ini(placementFile());
    ini.load();
    const int width = ini.readInteger(kSection, QStringLiteral("grpZiel.Width"), 0);
    // The source side gets the rest of the dialog's width, but at least 200 is asked for. In a
    // dialog 790 wide, a stored 300 gives 300 and 490, while a stored 700 leaves 90 and so asks
    // for 700 and 200. A missing entry reads as 0 and leaves the splitter's own division.
    if (width > 0)
        Splitter->setSizes({width, std::max(200, this->width() - width)});
    const std::pair<TMTFileListBox *, TDirTree *> sides[] = {{FileListZiel, StShellTreeViewZiel},
                                                            {FileListQuelle, StShellTreeViewQuelle}};
    // Same order as the pairs above: the loop uses one index for both arrays.
    const QString keys[] = {QStringLiteral("FileListZiel.Directory"), QStringLiteral("FileListQuelle.Directory")};
    for (int i = 0; i < 2; ++i) {
        auto [list, tree] = sides[i];
        const QString stored = ini.readString(kSection, keys[i]);
        // The folder may have been deleted or its drive removed since the last run, so it is
        // checked before use.
        if (!stored.isEmpty() && QFileInfo(stored).isDir())
            list->SetDirectory(stored);
        // Tests what the list holds now, whether that is the restored folder or the one it started
        // with, so the tree cannot be sent to a folder that does not exist.
        if (QFileInfo(list->Directory()).isDir()) {
            tree->SetSelectedDir(list->Directory());
        } else {
            list->ClearList();
            tree->SetSelectedDir(QStringLiteral("/"));
        }
    }
}

void tfrmmtexplorer::SavePlacement()
{
    IniFile ini(placementFile());
    ini.load();
    ini.writeInteger(kSection, QStringLiteral("grpZiel.Width"), grpZiel->width());
    ini.writeString(kSection, QStringLiteral("FileListZiel.Directory"), FileListZiel->Directory());
    ini.writeString(kSection, QStringLiteral("FileListQuelle.Directory"), FileListQuelle->Directory());
    SaveWindowPlace(ini);
}

void tfrmmtexplorer::showEvent(QShowEvent *event)
{
    TfrmVTDialogfeld::showEvent(event);
    SetWndDescription(m_st.text(QStringLiteral("ST_3")));
}

// Replaces the whole tree with one top-level item per project file. The tool tip shows the path,
// which tells apart files with equal titles.
void tfrmmtexplorer::SetProjectFiles(const TTextFiles &files)
{
    tvTextItems->clear();
    for (int i = 0; i < files.Count(); ++i) {
        auto *node = new QTreeWidgetItem(tvTextItems, QStringList(files.GetItem(i).Title));
        node->setData(0, FileRole, files.GetItem(i).FilePath);
        node->setToolTip(0, files.GetItem(i).FilePath);
    }
}

// Kind 1 selects the project; other values select the folders.
void tfrmmtexplorer::SetSourceKind(int kind)
{
    (kind == 1 ? rbProjekt : rbExplorer)->setChecked(true);
    // Called directly because setChecked emits no signal when the button was checked already; the
    // panels then still match the choice.
    rdgrpAuswahlQuelleClick();
}

int tfrmmtexplorer::SourceKind() const
{
    return rbProjekt->isChecked() ? 1 : 0;
}

void tfrmmtexplorer::rdgrpAuswahlQuelleClick()
{
    const bool project = rbProjekt->isChecked();
    pnlExplorer->setVisible(!project);
    pnlProjekt->setVisible(project);
}

// Direction tree to list. A path that is no folder empties the list, so no file of the previous
// folder stays available as a target.
void tfrmmtexplorer::StShellTreeViewZielFolderSelected(const QString &path)
{
    if (QFileInfo(path).isDir()) {
        FileListZiel->SetDirectory(path);
        StatusBarZiel->showMessage(path);
    } else {
        FileListZiel->ClearList();
    }
}

void tfrmmtexplorer::StShellTreeViewQuelleFolderSelected(const QString &path)
{
    if (QFileInfo(path).isDir()) {
        FileListQuelle->SetDirectory(path);
        StatusBarQuelle->showMessage(path);
    } else {
        FileListQuelle->ClearList();
    }
}

// Direction list to tree, the counterpart of the folder handler above.
void tfrmmtexplorer::FileListZielChange()
{
    FollowListFolder(FileListZiel, StShellTreeViewZiel);
}

void tfrmmtexplorer::FileListQuelleChange()
{
    // With no file selected the message is left alone, so the folder shown by the tree's handler
    // is not wiped out.
    if (!FileListQuelle->FileName().isEmpty())
        StatusBarQuelle->showMessage(FileListQuelle->FileName());
    FollowListFolder(FileListQuelle, StShellTreeViewQuelle);
}

// The tree shows the list's folder again; a list whose folder has gone is
// emptied and the tree goes to the top.
void tfrmmtexplorer::FollowListFolder(TMTFileListBox *list, TDirTree *tree)
{
    // Selecting a folder in the tree can set the list's directory, whose change would lead back
    // here. The flag ends that circle after one round.
    if (m_following)
        return;
    // The rollback resets the flag on each way out of the method.
    const QScopedValueRollback<bool> following(m_following, true);
    if (QFileInfo(list->Directory()).isDir()) {
        // Skips the tree when it already shows the folder, the usual case when the change started
        // there.
        if (tree->GetSelectedDir() != list->Directory())
            tree->SetSelectedDir(list->Directory());
    } else {
        list->ClearList();
        if (!tree->SetSelectedDir(QStringLiteral("/")) && tree->topLevelItemCount() > 0)
            tree->setCurrentItem(tree->topLevelItem(0)); // "/" is not among the shown volumes
    }
}

// Keeps ProjectSource either empty or the path of a file that existed at the time of the choice.
// No item, an item without a path and a file deleted meanwhile all give an empty source, which
// blocks dragging and inserting.
void tfrmmtexplorer::tvTextItemsMouseDown(QTreeWidgetItem *item)
{
    const QString path = item ? item->data(0, FileRole).toString() : QString();
    ProjectSource = QFileInfo(path).isFile() ? path : QString();
    if (!ProjectSource.isEmpty())
        StatusBarQuelle->showMessage(ProjectSource);
}

// Adds dragging to the project tree. A press notes the position and the source, then goes on to
// the base class; the drag starts later, from a move.
bool tfrmmtexplorer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != tvTextItems->viewport())
        return TfrmVTDialogfeld::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressPos = mouse->position().toPoint();
            tvTextItemsMouseDown(tvTextItems->itemAt(m_pressPos));
        }
    } else if (event->type() == QEvent::MouseMove) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The distance is the sum of both axes: from (10, 10) to (16, 15) it is 6 + 5 = 11, enough
        // when the start distance is 10. This keeps a slightly shaky click from becoming a drag.
        if ((mouse->buttons() & Qt::LeftButton) && !ProjectSource.isEmpty()
            && (mouse->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            auto *drag = new QDrag(tvTextItems);
            drag->setMimeData(TMTFileListBox::SourceMimeData(ProjectSource));
            // Blocks until the drop or its cancellation. The move is then reported as handled, so
            // the tree does not process it as well.
            drag->exec(Qt::CopyAction);
            return true;
        }
    }
    return TfrmVTDialogfeld::eventFilter(watched, event);
}

void tfrmmtexplorer::FileListZielDragDrop(const QString &source, int row)
{
    // The row under the drop becomes the selection first, because the next call reads its target
    // from there and not from an argument.
    FileListZiel->setCurrentRow(row);
    InsertIntoSelectedTarget(source);
}

// The one place that decides which source the button uses; a drop brings its own path instead.
QString tfrmmtexplorer::SelectedSource() const
{
    return SourceKind() == 1 ? ProjectSource : FileListQuelle->FileName();
}

// Must run after each change of either selection or of the source kind; the constructor connects
// those signals.
void tfrmmtexplorer::UpdateInsertButton()
{
    btnEinfuegen->setEnabled(!FileListZiel->FileName().isEmpty() && !SelectedSource().isEmpty());
}

void tfrmmtexplorer::btnEinfuegenClick()
{
    const QString source = SelectedSource();
    if (!source.isEmpty())
        InsertIntoSelectedTarget(source);
}

// Common path of drop and button. It stops when no target file is selected or when source and
// target are the same file.
void tfrmmtexplorer::InsertIntoSelectedTarget(const QString &source)
{
    const QString target = FileListZiel->FileName();
    StatusBarZiel->showMessage(target);
    if (target.isEmpty())
        return;
    // Equal text settles the plain case; IsSameFile is asked for paths that are written
    // differently.
    if (source == target || IsSameFile(source, target)) {
        // Picks the wording of the refusal: one text for a source taken from the project, the
        // other for a file from the folders.
        const bool fromProject = SourceKind() == 1 && source == ProjectSource;
        showError(m_st.text(QLatin1String(fromProject ? "ST_2" : "ST_1")));
        return;
    }
    ConfirmInsert(source, target);
}

void tfrmmtexplorer::ConfirmInsert(const QString &Source, const QString &Target)
{
    // Yes is the preset answer, but any result other than Yes leaves the target as it is.
    if (askUser(MsgType::Confirmation, Format(m_st.text(QStringLiteral("IDS_303")), Source, Target), MsgYes | MsgNo,
                MsgYes)
        != MsgYes)
        return;
    // Success replaces the target's path in the status bar with a message; after another outcome
    // the path shown by the caller stays.
    if (InsertMetaTags(Source, Target) == TInsertOutcome::Inserted)
        StatusBarZiel->showMessage(Format(m_st.text(QStringLiteral("SInserted")), Target));
}

} // namespace vt
