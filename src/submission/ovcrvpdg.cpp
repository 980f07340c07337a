/*
 * Shows a print dialog for a report view and prints or previews what the user picked there.
 * TOvcRvPrintDialog holds the settings; its Execute copies them into a fresh TOvcfrmRptVwPrintDlg
 * and runs it modally. OK and Preview both go through PrintOrPreview, which reads the controls,
 * fetches the data from the view and hands it to PrintReportView. While pages are drawn,
 * pageHandler keeps the event loop turning, so that the Abort button can set m_abort, the flag
 * that stops the run and afterwards decides how the dialog closes.
 */
#include "submission/ovcrvpdg.h"

#include "common/format.h"
#include "common/messages.h"
#include "ui/languagefollow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace vt {

namespace {

QString choosePdf(QWidget *parent)
{
    const StringTable st(QStringLiteral("ovcrvpdg"));
    // Only the part of the filter text before the first bar is used: "A (*.x)|*.x" gives "A
    // (*.x)", the form Qt expects.
    QFileDialog dialog(parent, st.text(QStringLiteral("PdfTitle")), QDir::homePath(),
                       st.text(QStringLiteral("PdfFilter")).section(u'|', 0, 0));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added by the dialog when the typed name has no suffix of its own.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString TOvcfrmRptVwPrintDlg::PdfPrinterName()
{
    return StringTable(QStringLiteral("ovcrvpdg")).text(QStringLiteral("PdfFile"));
}

TOvcfrmRptVwPrintDlg::TOvcfrmRptVwPrintDlg(IReportView &view, int options, QWidget *parent)
    : QDialog(parent)
    , m_view(view)
    , m_options(options)
{
    setObjectName(QStringLiteral("TOvcfrmRptVwPrintDlg"));
    // The built-in chooser is only a default; Execute or a caller may replace it before the form
    // runs.
    ChoosePdfFile = &choosePdf;
    auto *layout = new QVBoxLayout(this);

    auto *form = new QFormLayout;
    PrinterCombo = new QComboBox(this);
    PrinterCombo->setObjectName(QStringLiteral("PrinterCombo"));
    PrinterCombo->addItems(QPrinterInfo::availablePrinterNames());
    PrinterCombo->addItem(PdfPrinterName());
    const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
    // The PDF entry was added last, so without a default printer it is chosen: two printers take
    // rows 0 and 1, and count - 1 gives 2. A default printer missing from the list makes findText
    // return -1, which qMax turns into row 0.
    PrinterCombo->setCurrentIndex(defaultPrinter.isEmpty() ? PrinterCombo->count() - 1
                                                           : qMax(0, PrinterCombo->findText(defaultPrinter)));
    ViewCombo = new QComboBox(this);
    ViewCombo->setObjectName(QStringLiteral("ViewCombo"));
    ViewCombo->addItems(view.ViewTitles());
    ViewCombo->setCurrentIndex(view.CurrentViewIndex());
    // The label texts are placeholders until the language callback below replaces them, but
    // passing a string here makes the layout create the QLabels that labelForField returns later.
    form->addRow(QStringLiteral("Printer:"), PrinterCombo);
    form->addRow(QStringLiteral("View to print:"), ViewCombo);
    layout->addLayout(form);

    GroupControl = new QGroupBox(this);
    auto *groups = new QVBoxLayout(GroupControl);
    ExpandAll = new QRadioButton(GroupControl);
    CollapseAll = new QRadioButton(GroupControl);
    UseCurrent = new QRadioButton(GroupControl);
    for (QRadioButton *b : {ExpandAll, CollapseAll, UseCurrent})
        groups->addWidget(b);
    UseCurrent->setChecked(true);
    // Radio buttons exclude one another within the same parent, so orientation needs a group box
    // apart from the grouping buttons. Otherwise checking Portrait would uncheck UseCurrent.
    auto *orientation = new QGroupBox(this);
    // applyLanguage finds the box by this name, as no member points to it; the two must stay the
    // same.
    orientation->setObjectName(QStringLiteral("Orientation"));
    auto *orientations = new QVBoxLayout(orientation);
    Portrait = new QRadioButton(orientation);
    Landscape = new QRadioButton(orientation);
    orientations->addWidget(Portrait);
    orientations->addWidget(Landscape);
    Portrait->setChecked(true);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(GroupControl);
    boxes->addWidget(orientation);
    layout->addLayout(boxes);

    SelectedOnly = new QCheckBox(this);
    layout->addWidget(SelectedOnly);
    auto *progress = new QHBoxLayout;
    PageLabel = new QLabel(this);
    PageNumber = new QLabel(this);
    progress->addWidget(PageLabel);
    progress->addWidget(PageNumber);
    progress->addStretch();
    layout->addLayout(progress);
    layout->addStretch();
    PageLabel->hide();
    PageNumber->hide();

    auto *buttons = new QHBoxLayout;
    OKBtn = new QPushButton(this);
    CancelBtn = new QPushButton(this);
    AbortBtn = new QPushButton(this);
    HelpBtn = new QPushButton(this);
    PreviewBtn = new QPushButton(this);
    OKBtn->setDefault(true);
    AbortBtn->setEnabled(false);
    for (QPushButton *b : {OKBtn, CancelBtn, AbortBtn, HelpBtn})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    layout->addWidget(PreviewBtn, 0, Qt::AlignRight);

    PrinterCombo->setVisible(options & rdShowPrinterCombo);
    // Hiding a field does not hide its label in the form layout, so both are switched together.
    form->labelForField(PrinterCombo)->setVisible(options & rdShowPrinterCombo);
    ViewCombo->setVisible(options & rdShowViewCombo);
    form->labelForField(ViewCombo)->setVisible(options & rdShowViewCombo);
    GroupControl->setVisible(options & rdShowGroupControl);
    SelectedOnly->setVisible(options & rdShowSelectedCheckbox);
    HelpBtn->setVisible(options & rdShowHelp);

    connect(ViewCombo, &QComboBox::currentIndexChanged, this, &TOvcfrmRptVwPrintDlg::viewChanged);
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        // An aborted run returns false but closes the dialog too. A cancelled file choice or a
        // failed print leaves it open for another try.
        if (PrintOrPreview(false) || m_abort)
            accept();
    });
    connect(PreviewBtn, &QPushButton::clicked, this, [this] { PrintOrPreview(true); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(AbortBtn, &QPushButton::clicked, this, &TOvcfrmRptVwPrintDlg::Abort);
    connect(HelpBtn, &QPushButton::clicked, this, [this] {
        if (OnHelpClick)
            OnHelpClick(this);
    });
    if (options & rdShowHelp) {
        auto *help = new QShortcut(QKeySequence::HelpContents, this);
        connect(help, &QShortcut::activated, HelpBtn, &QPushButton::click);
    }
    // The view index was set before the signal was connected, so the first enabling of the
    // controls has to be done by hand.
    viewChanged();
    FollowLanguage(this, [this, form] {
        applyLanguage();
        static_cast<QLabel *>(form->labelForField(PrinterCombo))->setText(m_st.text(QStringLiteral("Printer")));
        static_cast<QLabel *>(form->labelForField(ViewCombo))->setText(m_st.text(QStringLiteral("View")));
    });
}

void TOvcfrmRptVwPrintDlg::applyLanguage()
{
    const auto t = [this](const char *id) { return m_st.text(QLatin1String(id)); };
    GroupControl->setTitle(t("GroupControl"));
    ExpandAll->setText(t("ExpandAll"));
    CollapseAll->setText(t("CollapseAll"));
    UseCurrent->setText(t("UseCurrent"));
    findChild<QGroupBox *>(QStringLiteral("Orientation"))->setTitle(t("Orientation"));
    Portrait->setText(t("Portrait"));
    Landscape->setText(t("Landscape"));
    SelectedOnly->setText(t("SelectedOnly"));
    PageLabel->setText(t("PrintingPage"));
    OKBtn->setText(t("OK"));
    CancelBtn->setText(t("Cancel"));
    AbortBtn->setText(t("Abort"));
    HelpBtn->setText(t("Help"));
    PreviewBtn->setText(t("Preview"));
}

// Grouping depends on the view picked in the combo, while the selection box depends on the report
// view as a whole.
void TOvcfrmRptVwPrintDlg::viewChanged()
{
    GroupControl->setEnabled(m_view.ViewHasGroups(ViewCombo->currentIndex()));
    SelectedOnly->setEnabled(m_view.MultipleSelection());
}

int TOvcfrmRptVwPrintDlg::GroupingMode() const
{
    if (ExpandAll->isChecked())
        return 1;
    if (CollapseAll->isChecked())
        return 2;
    return 0;
}

void TOvcfrmRptVwPrintDlg::Abort()
{
    // Only raises the flag; the printing loop sees it when pageHandler next returns. The changed
    // title stays, since PrintOrPreview restores the caption only for runs that were not aborted.
    m_abort = true;
    setWindowTitle(m_st.text(QStringLiteral("ID_1")));
}

bool TOvcfrmRptVwPrintDlg::pageHandler(int page)
{
    PageNumber->setText(QString::number(page));
    // Lets the user reach Abort while the pages are drawn.
    QCoreApplication::processEvents();
    // True tells PrintReportView to stop. The flag is read after the events were handled, so a
    // click made during this page counts at once.
    return m_abort;
}

void TOvcfrmRptVwPrintDlg::setPrinting(bool printing)
{
    PageLabel->setVisible(printing);
    PageNumber->setVisible(printing);
    for (QWidget *w : {static_cast<QWidget *>(OKBtn), static_cast<QWidget *>(CancelBtn),
                       static_cast<QWidget *>(ViewCombo), static_cast<QWidget *>(PrinterCombo)})
        w->setEnabled(!printing);
    // When printing ends the group box comes back only if the current view has groups, the same
    // rule as in viewChanged.
    GroupControl->setEnabled(!printing && m_view.ViewHasGroups(ViewCombo->currentIndex()));
    AbortBtn->setEnabled(printing);
}

bool TOvcfrmRptVwPrintDlg::preparePrinter(QPrinter &printer)
{
    // The PDF entry is recognised by its text, which comes from the string table both here and
    // when the combo was filled.
    if (PrinterCombo->currentText() == PdfPrinterName()) {
        const QString path = ChoosePdfFile ? ChoosePdfFile(this) : QString();
        if (path.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
    } else {
        printer.setPrinterName(PrinterCombo->currentText());
    }
    printer.setPageOrientation(Landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(windowTitle());
    return true;
}

bool TOvcfrmRptVwPrintDlg::PrintOrPreview(bool preview)
{
    const int view = ViewCombo->currentIndex();
    // The combo's index is -1 when the report has no views, and then there is nothing to print.
    if (view < 0)
        return false;
    const int grouping = GroupingMode();
    // Only a box the user can see and use decides.
    const bool selectedOnly = !SelectedOnly->isHidden() && SelectedOnly->isEnabled() && SelectedOnly->isChecked();
    const TReportPrintData data = m_view.PrintData(view, grouping, selectedOnly);
    const QString footer = m_st.text(QStringLiteral("PageFooter"));

    QPrinter printer(QPrinter::HighResolution);
    if (preview) {
        // The preview skips preparePrinter, so it asks for no PDF file and takes only the
        // orientation from the form.
        printer.setPageOrientation(Landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
        QPrintPreviewDialog dialog(&printer, this);
        // The preview may ask for painting more than once, for instance after a change of page
        // setup, and each time the pages are drawn anew from the same data. The references
        // captured here hold because exec returns before these locals go. The page callback
        // answers false, so a preview is never stopped.
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter *target) {
            PrintReportView(*target, data, PrintFont, [](int) { return false; }, footer);
        });
        dialog.exec();
        return true;
    }
    if (!preparePrinter(printer))
        return false;
    // Saved before the run because Abort overwrites the title.
    const QString caption = windowTitle();
    // Cleared before setPrinting enables the Abort button, so a flag left from an earlier run
    // cannot stop this one.
    m_abort = false;
    setPrinting(true);
    const int pages = PrintReportView(printer, data, PrintFont, [this](int page) { return pageHandler(page); }, footer);
    setPrinting(false);
    if (!m_abort)
        setWindowTitle(caption);
    // A negative page count means failure. The message names the output file when there is one, as
    // with PDF, and the printer otherwise.
    if (pages < 0) {
        showError(Format(m_st.text(QStringLiteral("PrintFailed")), printer.outputFileName().isEmpty()
                                                                       ? printer.printerName()
                                                                       : QDir::toNativeSeparators(printer.outputFileName())));
        return false;
    }
    return !m_abort;
}

TOvcRvPrintDialog::TOvcRvPrintDialog(QObject *parent)
    : QObject(parent)
{
}

bool TOvcRvPrintDialog::Execute(QWidget *parent)
{
    if (!ReportView) {
        showError(StringTable(QStringLiteral("ovcrvpdg")).text(QStringLiteral("NoReportView")));
        return false;
    }
    TOvcfrmRptVwPrintDlg form(*ReportView, Options, parent);
    form.setWindowTitle(Caption);
    // Each side takes the larger value: a Placement of 307 x 332 with a hint of 340 x 300 gives
    // 340 x 332, so the controls are not cut off when their texts need more room.
    form.resize(Placement.expandedTo(form.sizeHint()));
    form.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    form.SelectedOnly->setChecked(SelectedOnlyPreset);
    (DefaultOrientation == QPageLayout::Landscape ? form.Landscape : form.Portrait)->setChecked(true);
    form.PrintFont = Font;
    form.OnHelpClick = OnHelpClick;
    // Copied only when set, since an empty function would replace the form's own chooser and make
    // each PDF print end as cancelled.
    if (ChoosePdfFile)
        form.ChoosePdfFile = ChoosePdfFile;
    // Called after all settings are applied, so what it changes on the form is not overwritten
    // here.
    if (OnShowForm)
        OnShowForm(form);
    // An aborted print also counts as true, because the OK handler accepts the form in that case.
    return form.exec() != QDialog::Rejected;
}

} // namespace vt
