#pragma once

#include "common/stringtable.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace vt {

// The history editor ("Auto-fill") of a history edit: entries can be added,
// changed, removed, moved and chosen. It edits the given list in place; the
// list is rebuilt from the editor's rows (blank ones left out) when it closes.
class THistEditForm : public QDialog
{
    Q_OBJECT
public:
    // language: 1 English, 2 German, 3 French (the editor does not follow the
    // interface language by itself). maximum: the number of entries kept.
    THistEditForm(QStringList &history, int maximum, int language, QWidget *parent = nullptr);

    // The entry chosen with Select or a double click; empty when none was.
    const QString &ChosenEntry() const { return m_chosen; }
    void SetLanguage(int language);

    void sbtnAddClick();
    void sbtnRemoveClick();
    void sbtnModifyClick();
    void sbtnMoveUpClick();
    void sbtnMoveDownClick();
    void sbtnSelectClick();
    void sbtnClearClick();

    QToolButton *sbtnAdd, *sbtnRemove, *sbtnModify, *sbtnMoveUp, *sbtnMoveDown, *sbtnSelect, *sbtnClear, *sbtnHelp;
    QListWidget *HistListView;
    QLabel *StatusBar;

    void done(int result) override;

private:
    QListWidgetItem *addRow(const QString &caption);
    // The current row when it is selected, else the first selected one.
    QListWidgetItem *selectedRow() const;
    void updateStatus();
    void selectionChanged();
    void itemEdited(QListWidgetItem *item);
    void swapRows(int a, int b);
    void moveSelection(int direction);

    QStringList &m_history;
    int m_maximum;
    int m_language;
    QString m_chosen;
    StringTable m_st{QStringLiteral("histedit")};
};

} // namespace vt
