/*
 * Replaces the text of the date column in Qt's file dialogs with one formatted in the
 * application's default locale. An event filter on the application notices each QFileDialog being
 * shown and puts a delegate on that column of its tree views; the delegate then reads the time
 * from the file model whenever a cell is drawn.
 */
#include "ui/filedialogdates.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTreeView>

namespace vt {

namespace {

constexpr int kDateColumn = 3; // of QFileSystemModel

// Puts the delegate on a file dialog's detail view when the dialog is shown.
class FileDialogWatcher : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sees the events of the whole application, so the cheap type test comes first.
        // A dialog shown again keeps the delegate it has. The view does not own its delegate,
        // hence the view as parent.
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QFileDialog *>(watched))
                for (QTreeView *view : dialog->findChildren<QTreeView *>())
                    if (!qobject_cast<FileDateDelegate *>(view->itemDelegateForColumn(kDateColumn)))
                        view->setItemDelegateForColumn(kDateColumn, new FileDateDelegate(view));
        // The event must still reach the dialog.
        return false;
    }
};

} // namespace

void FileDateDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    QModelIndex source = index;
    // The view may show the files through proxies, so the index is mapped down to the innermost
    // model before its type and column are tested. Any other model keeps the text set by the base
    // class.
    while (auto *proxy = qobject_cast<const QAbstractProxyModel *>(source.model()))
        source = proxy->mapToSource(source);
    const auto *files = qobject_cast<const QFileSystemModel *>(source.model());
    if (files && source.column() == kDateColumn) {
        const QDateTime modified = files->lastModified(source);
        option->text = modified.isValid() ? QLocale().toString(modified, QLocale::ShortFormat) : QString();
    }
}

void ShowFileDatesInProgramLocale()
{
    // Further calls do nothing. The QApplication must exist before the first one, as it owns the
    // watcher.
    static FileDialogWatcher *watcher = nullptr;
    if (!watcher) {
        watcher = new FileDialogWatcher(qApp);
        qApp->installEventFilter(watcher);
    }
}

} // namespace vt
