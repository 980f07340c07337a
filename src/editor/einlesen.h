#pragma once

#include "common/net/http.h"
#include "data/servicedatabase.h"
#include "editor/engine/categorymapping.h"
#include "editor/engine/formanalysis.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace vt::editor {

class TDatenmodul;
class THttpTestForm;
class TEditForm;

// The service editor: edits one service of the user database, fetches its
// submission page, reads the page's forms and fields, maps the fields to
// website details and the categories to the program's, and starts the test
// submission.
class TfrmEinlesen : public QDialog
{
    Q_OBJECT
public:
    TfrmEinlesen(TDatenmodul &database, THttpTestForm *testForm, TEditForm *editor, QWidget *parent = nullptr);

    // Shows the window modally for the service.
    void ShowService(int nr);
    // Prepares the window for the service without showing it (FormShow).
    void FormShow(int nr);
    int CurrentNr() const { return m_nr; }
    // A fetch of a submission page is running: the window's commands wait.
    bool Fetching() const { return m_fetching; }

    // The cache file of a service's submission page.
    static QString CacheFilePath(int nr);

    // The actions.
    void HTMLVomWebExecute();
    void HTMLEinlesenExecute();
    void HtmlDateiExecute(const QString &path = {});
    void HtmlImBrowserExecute();
    void ChooseForm(int index);
    void FelderSchaetzenExecute();
    void FelderUebernehmenExecute();
    void ParameterUebernehmenExecute();
    void DBFelderLoeschenExecute();
    void KategorienZuweisenExecute();
    void KatLoeschenExecute();
    void TextInKatLoeschenExecute();
    void TestUebertragungExecute();
    void EinlesenOptionenExecute();
    void ShowText(const QString &caption, const QString &text);

    // State for tests and the windows that follow.
    const TFormList &Forms() const { return m_forms; }
    const TFormAnalysis &Analysis() const { return m_analysis; }
    QList<TFieldEntry> &Fields() { return m_analysis.Fields; }
    void SetFieldNumber(int row, int number);
    CategoryMapping &Categories() { return m_categories; }

    QComboBox *FormBox = nullptr;
    QComboBox *CategoryFieldBox = nullptr;
    QLineEdit *TitleEdit = nullptr;
    QLineEdit *ActionEdit = nullptr;
    QLineEdit *MethodEdit = nullptr;
    QLineEdit *HiddenEdit = nullptr;
    QTableWidget *FieldTable = nullptr;
    QTableWidget *DbFieldGrid = nullptr;
    QTableWidget *DbCategoryGrid = nullptr;
    QLineEdit *StripEdit = nullptr;
    QLineEdit *NameEdit = nullptr;
    QLineEdit *UrlEdit = nullptr;
    QLineEdit *ManuellUrlEdit = nullptr;
    QLineEdit *ServiceActionEdit = nullptr;
    QLineEdit *ParameterEdit = nullptr;
    QLineEdit *RemarkEdit = nullptr;
    QComboBox *MethodBox = nullptr;
    QComboBox *LandBox = nullptr;
    QLabel *Status0 = nullptr;
    QLabel *Status1 = nullptr;

protected:
    void reject() override;

private:
    void buildUi();
    QWidget *buildRecordPanel();
    QWidget *buildDatabaseGrids();
    QWidget *buildFormPanel();
    QWidget *buildFieldPanel();
    void loadRecord();
    // The record as the window shows it.
    ServiceRecord shownRecord() const;
    // Stores the shown record when it differs from the stored one; false
    // with the reason (German) when the database refused it.
    bool storeRecord(QString *reason);
    // Stores it and says so when that failed.
    bool postRecord();
    // On the way out: stores it, or lets the user retry, discard the changes
    // or stay; false to stay.
    bool saveBeforeLeaving();
    void refreshDbGrids();
    void ClearFormData();
    void LoadFormFile();
    void AnalyseFormHeader();
    void showFieldTable();
    void showFieldNumber(int row);
    QString pageUrlForAnalysis() const;

    void setFetching(bool on);

    TDatenmodul &m_db;
    THttpTestForm *m_testForm;
    TEditForm *m_editor;
    int m_nr = 0;
    ServiceRecord m_service;
    bool m_loading = false;
    bool m_posting = false; // a save or its message is under way
    bool m_landPostPending = false;
    bool m_fetching = false;
    bool m_closeAfterFetch = false; // the user closed the window during the fetch
    net::AbortToken m_fetchAbort;
    QWidget *m_body = nullptr; // everything but the status bar

    QString m_currentFile;
    int m_loadedService = -1;
    bool m_localFile = false;
    TFormList m_forms;
    QString m_chosenFormText;
    TFormAnalysis m_analysis;
    CategoryMapping m_categories;

    QLineEdit *m_nrEdit = nullptr;
    QLineEdit *m_formNameEdit = nullptr;
    QLineEdit *m_formNumberEdit = nullptr;
    QLineEdit *m_minEdit = nullptr;
    QLineEdit *m_maxEdit = nullptr;
    QCheckBox *m_costsBox = nullptr;
    QCheckBox *m_manualBox = nullptr;
    QCheckBox *m_refBox = nullptr;
    QComboBox *m_kindBox = nullptr;
    QComboBox *m_ratingBox = nullptr;
    QComboBox *m_statusBox = nullptr;
};

} // namespace vt::editor
