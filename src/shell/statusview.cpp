/*
 * Shows the submission status as a flat or grouped list, prints it, and opens the report editor
 * and the saved reply pages. StatusGroups chooses the source and builds the groups;
 * RefreshStatusView fills the tree from them and TStatusPrintView::PrintData fills the printout,
 * so both show the same entries. Printing matches tree items to rows by index, so the tree must
 * keep the order of StatusGroups. A change of view, check box or language refreshes the list.
 */
#include "shell/statusview.h"

#include "common/format.h"
#include "common/globvars.h"
#include "common/messages.h"
#include "common/urlopener.h"
#include "data/projectdata.h"
#include "submission/ovcrvpdg.h"
#include "submission/statusberichtunit.h"
#include "ui/detailerklaerungunit.h"
#include "ui/helptopic.h"
#include "ui/languagefollow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace vt {

namespace {
// Where a row keeps its reply page and its success, beside the texts.
constexpr int kPathRole = Qt::UserRole;
// This role also marks real rows: group headings never get it, which is how openReplyOf tells them
// apart.
constexpr int kSuccessRole = Qt::UserRole + 1;
constexpr int kStatusToolbarTopic = 70;
constexpr int kPrintTopic = 2091;
constexpr int kRtfHint = 11;

// Columns holds field numbers, 0 success, 1 service, 2 date, 3 code, 4 message, in display order;
// {1, 3} gives the service and the code. The numbers are not checked, so they must stay within 0
// to 4.
QStringList rowTexts(const StatusRow &row, const QList<int> &columns)
{
    const QString fields[5] = {row.successText, row.service, QLocale().toString(row.date, QLocale::ShortFormat),
                               QString::number(row.code), row.message};
    QStringList texts;
    for (int field : columns)
        texts << fields[field];
    return texts;
}

// Tells whether the top-level items of the tree are headings or rows. It must agree with the views
// for which BuildStatusView gives titled groups, as RefreshStatusView goes by the titles and
// PrintData by this.
bool isGrouped(StatusView view)
{
    return view == StatusView::Statuscode || view == StatusView::Erfolg;
}
} // namespace

// The status list as the print dialog sees it: every view from the same
// entries, the current one with its collapsed groups and selected rows.
class TStatusPrintView : public IReportView
{
public:
    explicit TStatusPrintView(TStatusView &view)
        : m_view(view)
    {
    }

    QStringList ViewTitles() const override
    {
        QStringList titles;
        for (int i = 0; i < m_view.OvcViewComboBox1->count(); ++i)
            titles << m_view.OvcViewComboBox1->itemText(i);
        return titles;
    }
    // View numbers are the positions in the chooser, which equal the values of StatusView;
    // PrintData and ViewHasGroups cast them back.
    int CurrentViewIndex() const override { return int(m_view.CurrentView()); }
    bool ViewHasGroups(int view) const override { return isGrouped(StatusView(view)); }
    bool MultipleSelection() const override
    {
        return m_view.OvcDataReportViewStatus->selectionMode() == QAbstractItemView::ExtendedSelection;
    }
    TReportPrintData PrintData(int view, int grouping, bool selectedOnly) const override;

private:
    // The view owns this object through m_printView, so the reference stays valid for as long as
    // this object is used.
    TStatusView &m_view;
};

// Builds the rows afresh from StatusGroups, so a view that is not on screen can be printed too.
// The tree is asked just for the folded groups and the selection of the current view.
TReportPrintData TStatusPrintView::PrintData(int viewIndex, int grouping, bool selectedOnly) const
{
    const StatusView view = StatusView(qBound(0, viewIndex, kStatusViewCount - 1));
    const bool current = view == m_view.CurrentView();
    const QTreeWidget *tree = m_view.OvcDataReportViewStatus;
    const QList<int> columns = StatusViewColumns(view);
    TReportPrintData data;
    data.title = m_view.findChild<QGroupBox *>()->title() + QStringLiteral(": ") + ViewTitles().value(viewIndex);
    // The widths are indexed by field, not by column position, so a field keeps its width wherever
    // a view puts it.
    const int widths[5] = {60, 200, 130, 60, 200};
    for (int field : columns) {
        data.headers << m_view.ColumnTitle(field);
        data.widths << widths[field];
    }
    const QList<StatusGroup> groups = m_view.StatusGroups(view);
    for (int g = 0; g < groups.size(); ++g) {
        // The tree holds the current view in the same order.
        const QTreeWidgetItem *groupItem = current && isGrouped(view) ? tree->topLevelItem(g) : nullptr;
        TReportPrintData::Group group;
        group.title = groups.at(g).title;
        // A grouping of 2 folds every titled group; 0 copies the tree, so a group the user has
        // closed prints folded. With any other value, or 0 for a view not on screen, groups stay
        // open. An untitled group is never folded, as it has no heading to stand for its rows.
        group.collapsed = !group.title.isEmpty()
            && (grouping == 2 || (grouping == 0 && groupItem && !groupItem->isExpanded()));
        for (int r = 0; r < groups.at(g).rows.size(); ++r) {
            // The selection exists just for the current view; another view prints all its rows
            // even when selectedOnly is set.
            if (selectedOnly && current) {
                // In a flat view the rows are top-level items, so r is used directly. This relies
                // on such a view being a single untitled group, since r starts at 0 again for each
                // group.
                const QTreeWidgetItem *item = groupItem ? groupItem->child(r) : tree->topLevelItem(r);
                if (!item || !item->isSelected())
                    continue;
            }
            group.rows << rowTexts(groups.at(g).rows.at(r), columns);
        }
        // A group without a selected row would otherwise print as a bare heading.
        if (selectedOnly && group.rows.isEmpty())
            continue;
        data.groups << group;
    }
    return data;
}

TStatusView::TStatusView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelStatus"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("ToolBarStatusBericht"));
    btnDrucken = new QToolButton(toolbar);
    btnRTFBericht = new QToolButton(toolbar);
    btnHilfe = new QToolButton(toolbar);
    for (QToolButton *b : {btnDrucken, btnRTFBericht, btnHilfe}) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        toolbar->addWidget(b);
    }
    connect(btnDrucken, &QToolButton::clicked, this, &TStatusView::StatusDruckenCmdExecute);
    connect(btnRTFBericht, &QToolButton::clicked, this, &TStatusView::StatusRTFBerichtCmdExecute);
    connect(btnHilfe, &QToolButton::clicked, this, [] { ShowHelpTopic(kStatusToolbarTopic); });
    layout->addWidget(toolbar);

    m_group = new QGroupBox(this);
    // The check box stands under the chooser: beside it the French texts
    // would not fit into the smallest window.
    auto *row = new QGridLayout(m_group);
    row->setVerticalSpacing(2);
    m_label = new QLabel(m_group);
    OvcViewComboBox1 = new QComboBox(m_group);
    // As wide as its longest view name in the interface language.
    OvcViewComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    chkNurAktuelleAnmeldungenImStatusZeigen = new QCheckBox(m_group);
    row->addWidget(m_label, 0, 0);
    row->addWidget(OvcViewComboBox1, 0, 1);
    row->addWidget(chkNurAktuelleAnmeldungenImStatusZeigen, 1, 1);
    row->setColumnStretch(2, 1);
    layout->addWidget(m_group);

    OvcDataReportViewStatus = new QTreeWidget(this);
    OvcDataReportViewStatus->setObjectName(QStringLiteral("OvcDataReportViewStatus"));
    OvcDataReportViewStatus->setRootIsDecorated(true);
    OvcDataReportViewStatus->setUniformRowHeights(true);
    OvcDataReportViewStatus->setAlternatingRowColors(true);
    OvcDataReportViewStatus->setSelectionMode(QAbstractItemView::ExtendedSelection);
    OvcDataReportViewStatus->setStyleSheet(QStringLiteral("QTreeWidget { background: white; }"));
    layout->addWidget(OvcDataReportViewStatus, 1);

    // The entries start empty to fix their number; ApplyLanguage writes the names.
    for (int i = 0; i < kStatusViewCount; ++i)
        OvcViewComboBox1->addItem(QString());
    OvcViewComboBox1->setCurrentIndex(int(StatusView::Standard));
    // Connected after the chooser is filled, because adding the first entry and setting the index
    // both emit this signal and would refresh a half-built view.
    connect(OvcViewComboBox1, &QComboBox::currentIndexChanged, this, &TStatusView::RefreshStatusView);
    connect(chkNurAktuelleAnmeldungenImStatusZeigen, &QCheckBox::toggled, this, &TStatusView::RefreshStatusView);
    connect(OvcDataReportViewStatus, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { openReplyOf(item); });
    m_printView = std::make_unique<TStatusPrintView>(*this);
    OvcRvPrintDialog1 = new TOvcRvPrintDialog(this);
    OvcRvPrintDialog1->DefaultOrientation = QPageLayout::Portrait;
    OvcRvPrintDialog1->ReportView = m_printView.get();
    OvcRvPrintDialog1->Font = QFont(QStringLiteral("Arial"), 9);
    // Adding the flag with |= keeps the options the dialog already has.
    OvcRvPrintDialog1->Options |= rdShowHelp;
    OvcRvPrintDialog1->OnHelpClick = [](QWidget *) { ShowHelpTopic(kPrintTopic); };
    // ApplyLanguage touches nearly all the widgets and refills the list, so it is registered last,
    // when they exist.
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

// Defined here because TStatusPrintView is a complete type in this place, which deleting it
// requires.
TStatusView::~TStatusView() = default;

// The titles are ST_25 to ST_29 in field order, so field 2, the date, reads ST_27.
QString TStatusView::ColumnTitle(int field) const
{
    return m_st.text(QStringLiteral("ST_%1").arg(25 + field));
}

// With the box ticked the entries come from RunStatusReport, otherwise from the project. Either
// pointer may be null, before a run or without a project; the result is then an empty list and the
// view shows no rows.
QList<StatusGroup> TStatusView::StatusGroups(StatusView view) const
{
    const bool runReport = OnlyCurrentSubmissions();
    const TStatusbericht *report = runReport ? RunStatusReport : (m_project ? &m_project->Status : nullptr);
    if (!report)
        return {};
    // The two sources use different words for success and failure, so the texts are chosen
    // together with the report.
    const QString yes = m_st.text(runReport ? QStringLiteral("ST_82") : QStringLiteral("ST_84"));
    const QString no = m_st.text(runReport ? QStringLiteral("ST_83") : QStringLiteral("ST_85"));
    return BuildStatusView(*report, view, yes, no);
}

void TStatusView::StatusDruckenCmdExecute()
{
    OvcRvPrintDialog1->Caption = StringTable(QStringLiteral("ovcrvpdg")).text(QStringLiteral("Caption"));
    OvcRvPrintDialog1->Execute(window());
}

void TStatusView::StatusRTFBerichtCmdExecute()
{
    ShowHintOnce(kRtfHint, window());
    tfrmstatusbericht editor(window());
    editor.SetProject(m_project);
    editor.SetOpenFolder(RegistryEintraege.IDStammRTF);
    // The last report is handed over just when its file still exists.
    if (QFileInfo(GlobaleVariablen.PfadLetzterRTFBericht).isFile())
        editor.SetFileToOpen(GlobaleVariablen.PfadLetzterRTFBericht);
    // The hook runs when the editor is set up but before exec, which blocks until the dialog
    // closes.
    if (OnEditorCreated)
        OnEditorCreated(editor);
    editor.exec();
}

void TStatusView::ApplyLanguage()
{
    m_group->setTitle(m_st.text(QStringLiteral("GroupBox")));
    m_label->setText(m_st.text(QStringLiteral("LabelShow")));
    chkNurAktuelleAnmeldungenImStatusZeigen->setText(m_st.text(QStringLiteral("chkNurAktuelle")));
    btnDrucken->setText(m_st.text(QStringLiteral("StatusDruckenCmd")));
    btnRTFBericht->setText(m_st.text(QStringLiteral("StatusRTFBerichtCmd")));
    btnHilfe->setText(m_st.text(QStringLiteral("HelpButton")));
    // The names are replaced in place, so the chosen view stays. That emits no index change, hence
    // the explicit refresh below, which also renews the headers and the success texts.
    for (int i = 0; i < kStatusViewCount; ++i)
        OvcViewComboBox1->setItemText(i, m_st.text(QStringLiteral("ST_%1").arg(30 + i)));
    RefreshStatusView();
}

StatusView TStatusView::CurrentView() const
{
    // An index of -1, a chooser without a selection, becomes 0, the first view.
    return StatusView(qBound(0, OvcViewComboBox1->currentIndex(), kStatusViewCount - 1));
}

void TStatusView::SetCurrentView(StatusView view)
{
    // The refresh comes from the signal of the chooser, so setting the view already shown does
    // nothing.
    OvcViewComboBox1->setCurrentIndex(int(view));
}

bool TStatusView::OnlyCurrentSubmissions() const
{
    return chkNurAktuelleAnmeldungenImStatusZeigen->isChecked();
}

void TStatusView::SetOnlyCurrentSubmissions(bool only)
{
    chkNurAktuelleAnmeldungenImStatusZeigen->setChecked(only);
}

// Rebuilds the whole list, so the selection is lost and folded groups open again. Painting is off
// meanwhile to avoid flicker; any early return added here must switch it on again.
void TStatusView::RefreshStatusView()
{
    QTreeWidget *tree = OvcDataReportViewStatus;
    tree->setUpdatesEnabled(false);
    tree->clear();
    const StatusView view = CurrentView();
    const QList<int> columns = StatusViewColumns(view);
    QStringList headers;
    for (int field : columns)
        headers << ColumnTitle(field);
    tree->setHeaderLabels(headers);

    for (const StatusGroup &group : StatusGroups(view)) {
        QTreeWidgetItem *parent = nullptr;
        if (!group.title.isEmpty()) {
            parent = new QTreeWidgetItem(tree, {group.title});
            // Spanning and expanding take effect just for an item that is already in a tree, so
            // the heading is created with the tree as its parent.
            parent->setFirstColumnSpanned(true);
            parent->setExpanded(true);
        }
        for (const StatusRow &row : group.rows) {
            const QStringList texts = rowTexts(row, columns);
            auto *item = parent ? new QTreeWidgetItem(parent, texts) : new QTreeWidgetItem(tree, texts);
            for (int i = 0; i < texts.size(); ++i)
                item->setToolTip(i, texts.at(i)); // the whole text of an elided cell
            // Both values sit in column 0, so they are found whichever cell was clicked and
            // whatever columns the view has.
            item->setData(0, kPathRole, row.replyPath);
            item->setData(0, kSuccessRole, row.success);
        }
    }
    tree->setRootIsDecorated(isGrouped(view));
    // Columns fit their contents (the date with its time), from the usual
    // widths up to a bound; longer texts are elided and carry a tool tip.
    const int widths[5] = {60, 200, 130, 60, 200};
    constexpr int kWidestColumn = 420;
    for (int i = 0; i < columns.size(); ++i) {
        tree->resizeColumnToContents(i);
        const int fit = tree->columnWidth(i) + 12;
        // For the service column, 150 pixels of content give 162 and are raised to 200, while 500
        // give 512 and are cut to 420. The std::max keeps the upper bound from falling below the
        // lower one, which std::clamp requires.
        tree->setColumnWidth(i, std::clamp(fit, widths[columns.at(i)], std::max(kWidestColumn, widths[columns.at(i)])));
    }
    tree->setUpdatesEnabled(true);
}

void TStatusView::OvcDataReportViewStatusDblClick()
{
    openReplyOf(OvcDataReportViewStatus->currentItem());
}

// The checks run from the row to the file, each with its own message, and the page is opened when
// all have passed.
void TStatusView::openReplyOf(const QTreeWidgetItem *item)
{
    // Reading a role that was never set gives an invalid value, so headings stop here, while a
    // failed submission holds a valid false and goes on to the next check.
    if (!item || !item->data(0, kSuccessRole).isValid()) {
        showInformation(m_st.text(QStringLiteral("NoRow")));
        return;
    }
    if (!item->data(0, kSuccessRole).toBool()) {
        showInformation(m_st.text(QStringLiteral("ST_100")));
        return;
    }
    const QString path = item->data(0, kPathRole).toString().trimmed();
    if (path.isEmpty()) {
        showInformation(m_st.text(QStringLiteral("ST_102")));
        return;
    }
    const QFileInfo info(path);
    if (!info.isFile()) {
        showInformation(Format(m_st.text(QStringLiteral("ST_101")), path));
        return;
    }
    // A path from a project file opens only as the saved page it claims to be.
    const QString suffix = info.suffix().toLower();
    // Just the part after the last dot counts, in lower case: "reply.HTM" passes, "reply.html.exe"
    // gives "exe" and is refused.
    if (suffix != QLatin1String("htm") && suffix != QLatin1String("html")) {
        showInformation(Format(m_st.text(QStringLiteral("ST_103")), path));
        return;
    }
    if (!UrlOpener::instance().openLocalFile(path))
        showError(Format(m_st.text(QStringLiteral("ST_105")), "0xx011") + QLatin1Char('\n')
                  + m_st.text(QStringLiteral("ST_106")));
}

} // namespace vt
