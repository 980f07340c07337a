/*
 * Shows the entries of one folder as a list and lets files be dragged from one such list to
 * another. The setters store a setting and call Update, which reads the folder again, applies the
 * masks and restores the selection; SelectionChanged then updates a linked line edit and emits
 * OnChange. A drag starts in mouseMoveEvent with data from SourceMimeData, and the receiving list
 * checks it with SourceOf and DropRow. The drop itself touches no file: it emits SourceDropped and
 * leaves the work to the receiver.
 */
#include "submission/mtfilelistbox.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStyle>
#include <QUrl>

namespace vt {

namespace {

constexpr int IsFolderRole = Qt::UserRole;

// Turns the caption back into the name on disk: "[docs]" has 6 characters, and the 4 from position
// 1 give "docs". The role decides, not the brackets, so a file really named "[a]" keeps them.
// Files never set the role, which then reads as false.
QString entryName(const QListWidgetItem *item)
{
    const QString text = item->text();
    return item->data(IsFolderRole).toBool() ? text.mid(1, text.size() - 2) : text;
}

bool isExecutableName(const QString &name)
{
    const QString lower = name.toLower();
    for (const char *suffix : {".exe", ".com", ".bat", ".pif", ".sh"})
        if (lower.endsWith(QLatin1String(suffix)))
            return true;
    return false;
}

// Drags of this process carry this secret, so only the explorer's own lists
// can drop sources: another program that offers the same type is refused.
const QByteArray &dragToken()
{
    // Created once, on first use, and kept until the process ends. The 16 bytes are filled as four
    // 32-bit numbers and become 32 hex digits, which cannot contain the line feed used as
    // separator after them.
    static const QByteArray token = [] {
        QByteArray bytes(16, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        return bytes.toHex();
    }();
    return token;
}

} // namespace

// Compares the whole name with one pattern, ignoring case. An empty pattern matches nothing. "*.*"
// is handled apart because as a plain wildcard it would demand a dot and miss names such as
// README.
bool MatchesFileMask(const QString &fileName, const QString &pattern)
{
    const QString p = pattern.trimmed();
    if (p.isEmpty())
        return false;
    if (p == QLatin1String("*.*"))
        return true;
    auto matches = [&fileName](const QString &wildcard) {
        return QRegularExpression(QRegularExpression::wildcardToRegularExpression(wildcard),
                                  QRegularExpression::CaseInsensitiveOption)
            .match(fileName)
            .hasMatch();
    };
    // A pattern for the three-letter extension also takes the four-letter form.
    return matches(p) || (p.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) && matches(p + QLatin1Char('l')));
}

TMTFileListBox::TMTFileListBox(QWidget *parent)
    : QListWidget(parent)
    , m_directory(QDir::currentPath())
{
    setSortingEnabled(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    resize(145, height());
    // A mouse press makes a row current before it selects it: the selection,
    // not the current row, is what the list has chosen.
    connect(this, &QListWidget::itemSelectionChanged, this, &TMTFileListBox::SelectionChanged);
    Update();
}

void TMTFileListBox::SetDirectory(const QString &directory)
{
    m_directory = QDir::cleanPath(directory);
    Update();
}

void TMTFileListBox::SetMask(const QString &mask)
{
    m_mask = mask;
    Update();
}

void TMTFileListBox::SetFileType(TFileType type)
{
    m_fileType = type;
    Update();
}

void TMTFileListBox::SetShowGlyphs(bool value)
{
    m_showGlyphs = value;
    Update();
}

void TMTFileListBox::SetFileEdit(QLineEdit *edit)
{
    m_fileEdit = edit;
    SelectionChanged();
}

void TMTFileListBox::ClearList()
{
    clear();
}

// Rebuilds the list from the disk. A missing folder leaves it empty.
void TMTFileListBox::Update()
{
    const QListWidgetItem *chosen = SelectedItem();
    // The caption is copied because clear() deletes the item it comes from.
    const QString selected = chosen ? chosen->text() : QString();
    clear();
    const QDir dir(m_directory);
    if (m_directory.isEmpty() || !dir.exists())
        return;
    QDir::Filters filters = QDir::NoDotAndDotDot;
    if (m_fileType & (ftNormal | ftReadOnly | ftArchive))
        filters |= QDir::Files;
    if (m_fileType & ftDirectory)
        filters |= QDir::Dirs;
    if (m_fileType & ftHidden)
        filters |= QDir::Hidden;
    if (m_fileType & ftSystem)
        filters |= QDir::System;
    const QFileInfoList infos = dir.entryInfoList(filters, QDir::NoSort);
    // The override cursor is a stack in Qt, so the call here needs its counterpart after the loop;
    // a return added in between would leave the wait cursor on.
    const bool many = infos.size() > 100;
    if (many)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    QStyle *st = style();
    // Several masks are separated by semicolons, and one match is enough. Folders are filtered as
    // well: "docs" is listed with "*.*" but not with "*.htm;*.txt".
    const QStringList patterns = m_mask.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QFileInfo &info : infos) {
        const QString name = info.fileName();
        if (!std::any_of(patterns.begin(), patterns.end(), [&](const QString &p) { return MatchesFileMask(name, p); }))
            continue;
        auto *item = new QListWidgetItem;
        if (info.isDir()) {
            item->setText(QLatin1Char('[') + name + QLatin1Char(']'));
            item->setData(IsFolderRole, true);
            if (m_showGlyphs)
                item->setIcon(st->standardIcon(QStyle::SP_DirClosedIcon));
        } else {
            item->setText(name);
            if (m_showGlyphs)
                item->setIcon(st->standardIcon(isExecutableName(name) ? QStyle::SP_ComputerIcon : QStyle::SP_FileIcon));
        }
        addItem(item);
    }
    if (many)
        QApplication::restoreOverrideCursor();
    // Folders are found again by their bracketed caption, so a file and a folder are not confused.
    // If nothing was selected, the empty text matches no entry.
    const QList<QListWidgetItem *> again = findItems(selected, Qt::MatchExactly);
    if (!again.isEmpty())
        setCurrentItem(again.first());
    // Called explicitly because without a reselected item no signal would arrive and the edit
    // would keep its old text. After a reselection OnChange can thus come twice, and receivers
    // must cope with that.
    SelectionChanged();
}

QListWidgetItem *TMTFileListBox::SelectedItem() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QString TMTFileListBox::FileName() const
{
    const QListWidgetItem *item = SelectedItem();
    return item ? QDir(m_directory).filePath(entryName(item)) : QString();
}

bool TMTFileListBox::SetFileName(const QString &name)
{
    const QFileInfo info(name);
    QString entry = name;
    if (name.contains(QLatin1Char('/'))) {
        if (info.isDir()) {
            SetDirectory(info.absoluteFilePath());
            return true;
        }
        if (info.absolutePath() != m_directory)
            SetDirectory(info.absolutePath());
        entry = info.fileName();
    }
    if (entry.contains(QLatin1Char('*')) || entry.contains(QLatin1Char('?'))) {
        SetMask(entry);
        return true;
    }
    for (int i = 0; i < count(); ++i) {
        if (entryName(item(i)) == entry) {
            setCurrentRow(i);
            // Selected explicitly too, since FileName reads the selection and not the current row.
            item(i)->setSelected(true);
            return true;
        }
    }
    return false;
}

void TMTFileListBox::SelectionChanged()
{
    if (m_fileEdit) {
        const QListWidgetItem *item = SelectedItem();
        m_fileEdit->setText(item ? item->text() : m_mask);
    }
    emit OnChange();
}

QMimeData *TMTFileListBox::SourceMimeData(const QString &path)
{
    auto *data = new QMimeData;
    // The layout is token, line feed, UTF-8 path. SourceOf removes the prefix by its length, so a
    // line feed within the path does no harm.
    data->setData(kMetaSourceMime, dragToken() + '\n' + path.toUtf8());
    data->setUrls({QUrl::fromLocalFile(path)});
    return data;
}

// An empty result stands for every refusal: null data, another format or a token that does not
// match.
QString TMTFileListBox::SourceOf(const QMimeData *data)
{
    if (!data || !data->hasFormat(kMetaSourceMime))
        return {};
    const QByteArray bytes = data->data(kMetaSourceMime);
    const QByteArray token = dragToken() + '\n';
    return bytes.startsWith(token) ? QString::fromUtf8(bytes.mid(token.size())) : QString();
}

void TMTFileListBox::mousePressEvent(QMouseEvent *event)
{
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
        if (QListWidgetItem *item = itemAt(m_pressPos))
            setCurrentItem(item);
    }
}

// Starts a drag once the pointer has moved far enough from the press with the left button down.
// Until then, and in lists that are no drag source, Qt's own handling applies.
void TMTFileListBox::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragSource || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
        QListWidget::mouseMoveEvent(event);
        return;
    }
    const QString path = FileName();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    // The drag takes ownership of the mime data. exec() returns when the drag is over, so
    // DragEnded follows an accepted copy and is not sent after a cancelled one.
    auto *drag = new QDrag(this);
    drag->setMimeData(SourceMimeData(path));
    if (drag->exec(Qt::CopyAction) == Qt::CopyAction)
        emit DragEnded();
}

void TMTFileListBox::SetDropTarget(bool on)
{
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
    setDropIndicatorShown(false);
    setDragDropMode(on ? QAbstractItemView::DropOnly : QAbstractItemView::NoDragDrop);
}

// Selects the item under the pointer, so the user sees the target and FileName() refers to it.
// Folders and empty space give -1, though a folder stays selected.
int TMTFileListBox::DropRow(const QPoint &pos)
{
    QListWidgetItem *item = itemAt(pos);
    if (!item)
        return -1;
    setCurrentItem(item);
    return QFileInfo(FileName()).isFile() ? row(item) : -1;
}

// Accepts by the data alone and ignores the position: a refused enter would keep Qt from sending
// the move events in which the row is checked.
void TMTFileListBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (SourceOf(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TMTFileListBox::dragMoveEvent(QDragMoveEvent *event)
{
    if (!SourceOf(event->mimeData()).isEmpty() && DropRow(event->position().toPoint()) >= 0) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TMTFileListBox::dropEvent(QDropEvent *event)
{
    const QString source = SourceOf(event->mimeData());
    // The row is determined anew from the drop position. The copy action accepted below is the
    // value mouseMoveEvent of the source list waits for.
    const int row = DropRow(event->position().toPoint());
    if (source.isEmpty() || row < 0) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit SourceDropped(source, row);
}

} // namespace vt
