#pragma once

#include "common/stringtable.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QToolBar;

namespace vt {

class IFileChooser;
class IVolumeSource;
class TDateBox;
class THistoryEdit;
class TMetaTagData;
class TVTKategorien;
class TVTProjectData;
class tfrmmtexplorer;

// What the META-tag page needs of the main window that docks it.
class IMetaTagsHost
{
public:
    virtual ~IMetaTagsHost() = default;
    virtual TVTProjectData *CurrentProject() = 0;
    virtual void ShowSection(int section) = 0;
    // The third panel of the main window's status bar.
    virtual void SetStatusText(const QString &text) = 0;
    virtual IFileChooser &FileChooser() = 0;
};

// The page of section 2: the values of ten META tags, generated into META
// lines, saved to and loaded from META-tag files, imported from the
// website details, a project file, an HTML file or a page on the web, and
// pasted into HTML files through the META-tag explorer.
class tfrmmetatags : public QWidget
{
    Q_OBJECT
public:
    explicit tfrmmetatags(IMetaTagsHost *host, QWidget *parent = nullptr);
    ~tfrmmetatags() override;

    void FillFromProject(TVTProjectData *Project);

    // Actions of the tool bar.
    void SpeichernExecute();
    void LadenExecute();
    void ImportierenExecute();
    void GenerierenExecute();
    void EinfuegenExecute();
    void Timer1Timer();
    void TBtnHilfe5Click();
    // Imports from one source (0..3) as the import dialog's OK does.
    void ImportFrom(int source);

    // The modal steps, replaceable by the tests: the import source (-1 on
    // Cancel), the URL (empty on Cancel), and running the explorer.
    std::function<int()> ChooseImportSource;
    std::function<QString()> ChooseURL;
    std::function<void(tfrmmtexplorer &)> RunExplorer;
    // What the explorer's folder trees show; the system's mounts when null.
    IVolumeSource *ExplorerVolumes = nullptr;

    bool IsMarked(QWidget *control) const;
    TMetaTagData *Data() const { return m_data; }

    THistoryEdit *EditAutor;
    THistoryEdit *EditHerausgeber;
    THistoryEdit *EditCopyright;
    TVTKategorien *ComboBoxThema;
    QPlainTextEdit *MemoKeys;
    QPlainTextEdit *MemoBeschreibung;
    QComboBox *ComboBoxSeitentyp;
    QComboBox *ComboBoxIndizierung;
    QComboBox *ComboBoxZielgruppe;
    TDateBox *DateBox1;
    QPlainTextEdit *MemoAusgabe;
    QGroupBox *grpGenerator;
    QGroupBox *grpAusgabe;
    QToolBar *ToolBarMetaTags;
    QAction *Speichern;
    QAction *Laden;
    QAction *Importieren;
    QAction *Generieren;
    QAction *Einfuegen;
    QAction *TBtnHilfe5;
    QTimer Timer1;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void ApplyLanguage();
    void FormResize();
    void FillList(QComboBox *combo, const QString &id);
    void Mark(QWidget *control, bool marked);
    QString tx(const char *id) const;
    QString ControlText(QWidget *control) const;

    IMetaTagsHost *m_host;
    StringTable m_st{QStringLiteral("metatags")};
    TMetaTagData *m_data;
    QList<QPair<QLabel *, const char *>> m_labels;
    QList<QWidget *> m_marked;
};

} // namespace vt
