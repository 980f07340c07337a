#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

class QLineEdit;
class QMimeData;

namespace vt {

// The MIME format of a META-tag source dragged within the explorer: the
// file's path in UTF-8.
inline const QString kMetaSourceMime = QStringLiteral("application/x-veltrane-metatag-source");

// Whether a file name matches one pattern of a mask. "*.htm" also matches
// ".html"; names are compared without regard to case, as the masks were
// always meant.
bool MatchesFileMask(const QString &fileName, const QString &pattern);

// A sorted list of the entries of one folder that match a mask, drawn with
// or without small pictures. It can be the start of a drag (the selected
// file) and the end of one (a file under the mouse).
class TMTFileListBox : public QListWidget
{
    Q_OBJECT
public:
    enum TFileAttr { ftReadOnly = 1, ftHidden = 2, ftSystem = 4, ftVolumeID = 8, ftDirectory = 16, ftArchive = 32,
                     ftNormal = 64 };
    Q_DECLARE_FLAGS(TFileType, TFileAttr)

    explicit TMTFileListBox(QWidget *parent = nullptr);

    const QString &Directory() const { return m_directory; }
    void SetDirectory(const QString &directory);
    const QString &Mask() const { return m_mask; }
    void SetMask(const QString &mask);
    TFileType FileType() const { return m_fileType; }
    void SetFileType(TFileType type);
    bool ShowGlyphs() const { return m_showGlyphs; }
    void SetShowGlyphs(bool value);
    QLineEdit *FileEdit() const { return m_fileEdit; }
    void SetFileEdit(QLineEdit *edit);

    // The selected entry's full path; empty when nothing is selected.
    QString FileName() const;
    // A path selects its folder and entry; a pattern becomes the mask; a
    // plain name selects that entry. False when the named file does not exist.
    bool SetFileName(const QString &name);
    // Re-reads the folder.
    void Update();
    // Empties the list without forgetting the folder.
    void ClearList();

    // Whether the list starts drags of its selected file, and accepts drops.
    void SetDragSource(bool on) { m_dragSource = on; }
    void SetDropTarget(bool on);
    // The data a drag of path carries.
    static QMimeData *SourceMimeData(const QString &path);
    // The path a drag of this program's own lists carries; empty for data
    // from anywhere else, even of the same type.
    static QString SourceOf(const QMimeData *data);

signals:
    // The selected entry changed.
    void OnChange();
    // A drag of the source file ended with a drop.
    void DragEnded();
    // A META-tag source was dropped on the entry at row (its file exists).
    void SourceDropped(const QString &source, int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The row under a point whose file exists, or -1.
    int DropRow(const QPoint &pos);
    QListWidgetItem *SelectedItem() const;
    void SelectionChanged();

    QString m_directory;
    QString m_mask = QStringLiteral("*.*");
    TFileType m_fileType = ftNormal;
    bool m_showGlyphs = false;
    QPointer<QLineEdit> m_fileEdit;
    bool m_dragSource = false;
    QPoint m_pressPos;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TMTFileListBox::TFileType)

} // namespace vt
