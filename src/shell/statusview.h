#pragma once

#include "common/stringtable.h"
#include "shell/statusviewmodel.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vt {

class TVTProjectData;

// Section 5 of the main window: the status list of the current project or,
// with "Only current submissions" ticked, the submissions of this run.
class TStatusView : public QWidget
{
    Q_OBJECT
public:
    explicit TStatusView(QWidget *parent = nullptr);

    void SetProject(TVTProjectData *project) { m_project = project; }
    void RefreshStatusView();
    void ApplyLanguage();

    StatusView CurrentView() const;
    void SetCurrentView(StatusView view);
    bool OnlyCurrentSubmissions() const;
    void SetOnlyCurrentSubmissions(bool only);

    // Opens the saved reply page of the selected row.
    void OvcDataReportViewStatusDblClick();

    QTreeWidget *OvcDataReportViewStatus = nullptr;
    QComboBox *OvcViewComboBox1 = nullptr;
    QCheckBox *chkNurAktuelleAnmeldungenImStatusZeigen = nullptr;
    QToolButton *btnDrucken = nullptr;
    QToolButton *btnRTFBericht = nullptr;
    QToolButton *btnHilfe = nullptr;

private:
    void openReplyOf(const QTreeWidgetItem *item);

    StringTable m_st{QStringLiteral("statusview")};
    TVTProjectData *m_project = nullptr;
    QGroupBox *m_group = nullptr;
    QLabel *m_label = nullptr;
};

} // namespace vt
