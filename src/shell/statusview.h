#pragma once

#include "common/stringtable.h"
#include "shell/engine/statusviewmodel.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vt {

class TVTProjectData;
class TOvcRvPrintDialog;
class tfrmstatusbericht;
class IReportView;

// Section 5 of the main window: the status list of the current project or,
// with "Only current submissions" ticked, the submissions of this run.
class TStatusView : public QWidget
{
    Q_OBJECT
public:
    explicit TStatusView(QWidget *parent = nullptr);
    ~TStatusView() override;

    void SetProject(TVTProjectData *project) { m_project = project; }
    void RefreshStatusView();
    void ApplyLanguage();

    StatusView CurrentView() const;
    void SetCurrentView(StatusView view);
    bool OnlyCurrentSubmissions() const;
    void SetOnlyCurrentSubmissions(bool only);

    // The caption of a field (0 success .. 4 message) and the rows a view
    // shows of the list in force.
    QString ColumnTitle(int field) const;
    QList<StatusGroup> StatusGroups(StatusView view) const;

    // Opens the saved reply page of the selected row.
    void OvcDataReportViewStatusDblClick();
    // Prints the list through the print dialog.
    void StatusDruckenCmdExecute();
    // Opens the report editor on the last RTF report of this run.
    void StatusRTFBerichtCmdExecute();

    TOvcRvPrintDialog *OvcRvPrintDialog1 = nullptr;
    // Called with the editor before it runs modally (tests drive it from here).
    std::function<void(tfrmstatusbericht &editor)> OnEditorCreated;

    QTreeWidget *OvcDataReportViewStatus = nullptr;
    QComboBox *OvcViewComboBox1 = nullptr;
    QCheckBox *chkNurAktuelleAnmeldungenImStatusZeigen = nullptr;
    QToolButton *btnDrucken = nullptr;
    QToolButton *btnRTFBericht = nullptr;
    QToolButton *btnHilfe = nullptr;

private:
    void openReplyOf(const QTreeWidgetItem *item);

    StringTable m_st{QStringLiteral("statusview")};
    std::unique_ptr<IReportView> m_printView;
    TVTProjectData *m_project = nullptr;
    QGroupBox *m_group = nullptr;
    QLabel *m_label = nullptr;
};

} // namespace vt
