#pragma once

#include <QStyledItemDelegate>

namespace vt {

// The "Date modified" column of Qt's file dialogs, in the locale the program
// chose (the interface language's) rather than the machine's, which Qt's
// file model would use.
class FileDateDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // What a cell shows (public, so that a look from outside sees the same).
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// Gives every file dialog the program opens from now on its dates in the
// program's locale. Both programs call it at start.
void ShowFileDatesInProgramLocale();

} // namespace vt
