#pragma once

#include "data/servicedatabase.h"

#include <QMainWindow>
#include <QTimer>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace vt::editor {

class TDatenmodul;
class TfrmEinlesen;
class THttpTestForm;
class TEditForm;

// vendrel's main window: the services of the user database with a record
// navigator, sort order, quick search and the menu "Datenbank".
class TfrmHauptformular : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmHauptformular(TDatenmodul &database, QWidget *parent = nullptr);
    ~TfrmHauptformular() override;

    // Opens the user database and restores the order and record of the last
    // run; false (after the error message) when the database cannot be opened.
    bool FormShow();

    // The current service's Nr (0 when the list is empty) and its 1-based
    // record number in the current order.
    int CurrentNr() const;
    int RecordNumber() const;
    bool GotoRecord(int recordNumber);
    bool SetIndexName(const QString &name);

    void aDetailsExecute();
    void aAllesLoeschenExecute();
    void InsertService();
    void DeleteService();
    void Refresh();

    TfrmEinlesen *Einlesen() const { return m_einlesen; }
    THttpTestForm *TestForm() const { return m_testForm; }
    TEditForm *TextEditor() const { return m_editor; }
    QTableView *Grid() const { return m_grid; }
    QComboBox *SortBox() const { return m_sort; }
    QLineEdit *QuickSearch() const { return m_search; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    void fillGrid(int selectNr);
    void quickSearch();
    void updateStatus();
    // Writes "opts.ini" and "einstellungen.txt"; what failed is said once, with its reason.
    void saveSettings();

    TDatenmodul &m_db;
    QList<int> m_nrs;
    QStandardItemModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QComboBox *m_sort = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_status = nullptr;
    QTimer m_searchTimer;
    TfrmEinlesen *m_einlesen = nullptr;
    THttpTestForm *m_testForm = nullptr;
    TEditForm *m_editor = nullptr;
};

} // namespace vt::editor
