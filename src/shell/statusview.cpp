#include "shell/statusview.h"

#include "common/format.h"
#include "common/messages.h"
#include "common/urlopener.h"
#include "data/projectdata.h"
#include "ui/helptopic.h"
#include "ui/languagefollow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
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
constexpr int kSuccessRole = Qt::UserRole + 1;
constexpr int kStatusToolbarTopic = 70;
} // namespace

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
    // Printing and the RTF report editor come with the status report editor.
    btnDrucken->setEnabled(false);
    btnRTFBericht->setEnabled(false);
    connect(btnHilfe, &QToolButton::clicked, this, [] { ShowHelpTopic(kStatusToolbarTopic); });
    layout->addWidget(toolbar);

    m_group = new QGroupBox(this);
    auto *row = new QHBoxLayout(m_group);
    m_label = new QLabel(m_group);
    OvcViewComboBox1 = new QComboBox(m_group);
    // Long view names in German and French must leave room for the check box.
    OvcViewComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    OvcViewComboBox1->setMinimumContentsLength(16);
    chkNurAktuelleAnmeldungenImStatusZeigen = new QCheckBox(m_group);
    row->addWidget(m_label);
    row->addSpacing(3);
    row->addWidget(OvcViewComboBox1);
    row->addSpacing(15);
    row->addWidget(chkNurAktuelleAnmeldungenImStatusZeigen);
    row->addStretch();
    layout->addWidget(m_group);

    OvcDataReportViewStatus = new QTreeWidget(this);
    OvcDataReportViewStatus->setObjectName(QStringLiteral("OvcDataReportViewStatus"));
    OvcDataReportViewStatus->setRootIsDecorated(true);
    OvcDataReportViewStatus->setUniformRowHeights(true);
    OvcDataReportViewStatus->setAlternatingRowColors(true);
    OvcDataReportViewStatus->setStyleSheet(QStringLiteral("QTreeWidget { background: white; }"));
    layout->addWidget(OvcDataReportViewStatus, 1);

    for (int i = 0; i < kStatusViewCount; ++i)
        OvcViewComboBox1->addItem(QString());
    OvcViewComboBox1->setCurrentIndex(int(StatusView::Standard));
    connect(OvcViewComboBox1, &QComboBox::currentIndexChanged, this, &TStatusView::RefreshStatusView);
    connect(chkNurAktuelleAnmeldungenImStatusZeigen, &QCheckBox::toggled, this, &TStatusView::RefreshStatusView);
    connect(OvcDataReportViewStatus, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { openReplyOf(item); });
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

void TStatusView::ApplyLanguage()
{
    m_group->setTitle(m_st.text(QStringLiteral("GroupBox")));
    m_label->setText(m_st.text(QStringLiteral("LabelShow")));
    chkNurAktuelleAnmeldungenImStatusZeigen->setText(m_st.text(QStringLiteral("chkNurAktuelle")));
    btnDrucken->setText(m_st.text(QStringLiteral("StatusDruckenCmd")));
    btnRTFBericht->setText(m_st.text(QStringLiteral("StatusRTFBerichtCmd")));
    btnHilfe->setText(m_st.text(QStringLiteral("HelpButton")));
    const QString notYet = m_st.text(QStringLiteral("NotYet"));
    btnDrucken->setToolTip(notYet);
    btnRTFBericht->setToolTip(notYet);
    for (int i = 0; i < kStatusViewCount; ++i)
        OvcViewComboBox1->setItemText(i, m_st.text(QStringLiteral("ST_%1").arg(30 + i)));
    RefreshStatusView();
}

StatusView TStatusView::CurrentView() const
{
    return StatusView(qBound(0, OvcViewComboBox1->currentIndex(), kStatusViewCount - 1));
}

void TStatusView::SetCurrentView(StatusView view)
{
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

void TStatusView::RefreshStatusView()
{
    QTreeWidget *tree = OvcDataReportViewStatus;
    tree->setUpdatesEnabled(false);
    tree->clear();
    const StatusView view = CurrentView();
    const QList<int> columns = StatusViewColumns(view);
    QStringList headers;
    for (int field : columns)
        headers << m_st.text(QStringLiteral("ST_%1").arg(25 + field));
    tree->setHeaderLabels(headers);

    const bool runReport = OnlyCurrentSubmissions();
    const TStatusbericht *report = runReport ? RunStatusReport : (m_project ? &m_project->Status : nullptr);
    if (report) {
        const QString yes = m_st.text(runReport ? QStringLiteral("ST_82") : QStringLiteral("ST_84"));
        const QString no = m_st.text(runReport ? QStringLiteral("ST_83") : QStringLiteral("ST_85"));
        const QLocale locale;
        for (const StatusGroup &group : BuildStatusView(*report, view, yes, no)) {
            QTreeWidgetItem *parent = nullptr;
            if (!group.title.isEmpty()) {
                parent = new QTreeWidgetItem(tree, {group.title});
                parent->setFirstColumnSpanned(true);
                parent->setExpanded(true);
            }
            for (const StatusRow &row : group.rows) {
                const QString fields[5] = {row.successText, row.service,
                                           locale.toString(row.date, QLocale::ShortFormat),
                                           QString::number(row.code), row.message};
                QStringList texts;
                for (int field : columns)
                    texts << fields[field];
                auto *item = parent ? new QTreeWidgetItem(parent, texts) : new QTreeWidgetItem(tree, texts);
                for (int i = 0; i < texts.size(); ++i)
                    item->setToolTip(i, texts.at(i)); // the whole text of an elided cell
                item->setData(0, kPathRole, row.replyPath);
                item->setData(0, kSuccessRole, row.success);
            }
        }
    }
    tree->setRootIsDecorated(view == StatusView::Statuscode || view == StatusView::Erfolg);
    // Columns fit their contents (the date with its time), from the usual
    // widths up to a bound; longer texts are elided and carry a tool tip.
    const int widths[5] = {60, 200, 130, 60, 200};
    constexpr int kWidestColumn = 420;
    for (int i = 0; i < columns.size(); ++i) {
        tree->resizeColumnToContents(i);
        const int fit = tree->columnWidth(i) + 12;
        tree->setColumnWidth(i, std::clamp(fit, widths[columns.at(i)], std::max(kWidestColumn, widths[columns.at(i)])));
    }
    tree->setUpdatesEnabled(true);
}

void TStatusView::OvcDataReportViewStatusDblClick()
{
    openReplyOf(OvcDataReportViewStatus->currentItem());
}

void TStatusView::openReplyOf(const QTreeWidgetItem *item)
{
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
    if (suffix != QLatin1String("htm") && suffix != QLatin1String("html")) {
        showInformation(Format(m_st.text(QStringLiteral("ST_103")), path));
        return;
    }
    if (!UrlOpener::instance().openLocalFile(path))
        showError(Format(m_st.text(QStringLiteral("ST_105")), "0xx011") + QLatin1Char('\n')
                  + m_st.text(QStringLiteral("ST_106")));
}

} // namespace vt
