#pragma once

#include "common/stringtable.h"
#include "submission/reportviewprint.h"

#include <QDialog>
#include <QFont>
#include <QPageLayout>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace vt {

enum TOvcRvPrintOption : int {
    rdShowPrinterCombo = 1 << 0,
    rdShowViewCombo = 1 << 1,
    rdShowGroupControl = 1 << 2,
    rdShowSelectedCheckbox = 1 << 3,
    rdShowHelp = 1 << 4,
};

// The form of the print dialog: printer, view, grouping, orientation and
// selection, printing or previewing the report view with page progress and
// Abort.
class TOvcfrmRptVwPrintDlg : public QDialog
{
    Q_OBJECT
public:
    TOvcfrmRptVwPrintDlg(IReportView &view, int options, QWidget *parent = nullptr);

    // The printer entry that writes a PDF file.
    static QString PdfPrinterName();

    QComboBox *PrinterCombo = nullptr;
    QComboBox *ViewCombo = nullptr;
    QGroupBox *GroupControl = nullptr;
    QRadioButton *ExpandAll = nullptr, *CollapseAll = nullptr, *UseCurrent = nullptr;
    QRadioButton *Portrait = nullptr, *Landscape = nullptr;
    QCheckBox *SelectedOnly = nullptr;
    QLabel *PageLabel = nullptr, *PageNumber = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *AbortBtn = nullptr, *HelpBtn = nullptr, *PreviewBtn = nullptr;

    QFont PrintFont;
    // Asks for the PDF file to print to; empty cancels.
    std::function<QString(QWidget *parent)> ChoosePdfFile;
    std::function<void(QWidget *form)> OnHelpClick;

    // The grouping mode of the group control: 1 expand, 2 collapse, 0 as it stands.
    int GroupingMode() const;
    bool Aborted() const { return m_abort; }
    void Abort();
    // Prints (OK) or previews; true when the printing ran to its end.
    bool PrintOrPreview(bool preview);

private:
    void viewChanged();
    void applyLanguage();
    bool preparePrinter(QPrinter &printer);
    bool pageHandler(int page);
    void setPrinting(bool printing);

    IReportView &m_view;
    int m_options;
    bool m_abort = false;
    StringTable m_st{QStringLiteral("ovcrvpdg")};
};

// The print dialog component of the status view.
class TOvcRvPrintDialog : public QObject
{
    Q_OBJECT
public:
    explicit TOvcRvPrintDialog(QObject *parent = nullptr);

    QString Caption;
    QPageLayout::Orientation DefaultOrientation = QPageLayout::Portrait;
    int Options = rdShowPrinterCombo | rdShowViewCombo | rdShowGroupControl | rdShowSelectedCheckbox;
    IReportView *ReportView = nullptr;
    QFont Font;
    bool SelectedOnlyPreset = false;
    QSize Placement{307, 332};
    std::function<void(QWidget *form)> OnHelpClick;
    std::function<QString(QWidget *parent)> ChoosePdfFile;
    // Called with the form before it runs (tests drive it from here).
    std::function<void(TOvcfrmRptVwPrintDlg &form)> OnShowForm;

    // Runs the dialog; false when it was left with Cancel. Without a report
    // view it shows the error and gives false.
    bool Execute(QWidget *parent);
};

} // namespace vt
