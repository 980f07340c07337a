#pragma once

#include "editor/engine/categorymapping.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QStringListModel;
class QTableWidget;

namespace vt::editor {

class TEditForm;

// Maps the options of a service's category field to the program's 146
// categories, helped by keyword files, general groups and learning.
class TKategorienDialog : public QDialog
{
    Q_OBJECT
public:
    TKategorienDialog(CategoryMapping &mapping, KeywordStore &keywords, TEditForm *editor, QWidget *parent = nullptr);

    void SchaetzenExecute();
    void KategorienSetzenExecute();
    void DatenInSchaetzungExecute();
    void SchaetzungBearbeitenExecute();
    // Chooses option index for the category in table row (0-based).
    void ChooseOption(int row, int index);

    QTableWidget *Table = nullptr;
    QLineEdit *NrEdit = nullptr;

    // Escape, Cancel and the title bar ask whether changed choices are kept.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillRow(int row);
    void fillTable();

    CategoryMapping &m_mapping;
    KeywordStore &m_keywords;
    TEditForm *m_editor;
    // One list of values and one of texts, shared by the drop-downs of all
    // rows: a form may offer well over a thousand options.
    QStringListModel *m_valueModel;
    QStringListModel *m_textModel;
    QStringList m_shown; // the values as the dialog opened
};

// The general categories: one choice of option per group of categories.
class TfrmKatSetzen : public QDialog
{
    Q_OBJECT
public:
    TfrmKatSetzen(const QStringList &optionTexts, QWidget *parent = nullptr);
    // The chosen option per group (-1 none), in group order.
    QList<int> Choices() const;
    QList<QComboBox *> Boxes;
};

} // namespace vt::editor
