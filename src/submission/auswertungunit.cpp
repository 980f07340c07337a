/*
 * Rates a page's title, refresh delay, keywords and description through RatePage and shows the
 * outcome as a table of elements, a details pane and a coloured overall line. Showing the window
 * runs FormShow, which rates the inputs as they are at that moment. The rating is kept in
 * m_rating; picking a row makes StatusReportClick read that element from it and build the details
 * as HTML. A language change refills the texts and, while the window is visible, rates again.
 */
#include "submission/auswertungunit.h"

#include "common/format.h"
#include "ui/languagefollow.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vt {

namespace {

QString heading(const QString &text)
{
    // Leaves its p element open. paragraph() closes it, so the two are used as a pair.
    return QStringLiteral("<p><b><u><span style=\"color:#0000ff\">%1</span></u></b><br>").arg(text.toHtmlEscaped());
}

// Text of the page and of the rating, line breaks kept.
QString paragraph(const QString &text)
{
    // Escaping comes first; after the replacement it would turn the inserted break tags into
    // visible text.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")) + QLatin1String("</p>");
}

} // namespace

tfrmauswertung::tfrmauswertung(QWidget *parent)
    : TfrmVTDialogfeld(parent)
{
    setObjectName(QStringLiteral("frmAuswertung"));
    SetHelpContext(585);
    resize(560, 460);
    btnAbbruch->hide();

    StatusReport = new QTreeWidget(pnlMain);
    StatusReport->setObjectName(QStringLiteral("StatusReport"));
    StatusReport->setColumnCount(3);
    StatusReport->setRootIsDecorated(false);
    StatusReport->setSelectionMode(QAbstractItemView::SingleSelection);
    StatusReport->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    StatusReport->setFixedHeight(110);
    Details = new QTextEdit(pnlMain);
    Details->setObjectName(QStringLiteral("Details"));
    Details->setReadOnly(true);
    lblStatus = new QLabel(pnlMain);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setAutoFillBackground(true);
    lblStatus->setMargin(6);
    lblStatus->setTextFormat(Qt::PlainText);

    auto *layout = new QVBoxLayout(pnlMain);
    layout->addWidget(StatusReport);
    layout->addWidget(Details, 1);
    layout->addWidget(lblStatus);

    // Two signals lead to one slot: the current item also changes by keyboard and from FormShow,
    // while a click on the row that is already current is reported by itemClicked alone.
    connect(StatusReport, &QTreeWidget::itemClicked, this, &tfrmauswertung::StatusReportClick);
    connect(StatusReport, &QTreeWidget::currentItemChanged, this, &tfrmauswertung::StatusReportClick);
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

void tfrmauswertung::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    SetWndDescription(m_st.text(QStringLiteral("ID_1")));
    StatusReport->setHeaderLabels({m_st.text(QStringLiteral("ST_2000")), m_st.text(QStringLiteral("ST_2001")),
                                   m_st.text(QStringLiteral("ST_2002"))});
    // A hidden window needs no rating yet; showEvent does it.
    if (isVisible())
        FormShow();
}

void tfrmauswertung::showEvent(QShowEvent *event)
{
    TfrmVTDialogfeld::showEvent(event);
    FormShow();
}

void tfrmauswertung::FormShow()
{
    m_rating = RatePage(PageTitle, RefreshDelay, PageKeywords, PageDescription);
    // The row number is noted before clear() deletes the items. They are rebuilt in the order of
    // m_rating.Elements, so the number finds the same element again; -1 stands for no selection.
    const int selected = StatusReport->currentItem() ? StatusReport->indexOfTopLevelItem(StatusReport->currentItem()) : -1;
    StatusReport->clear();
    for (const TRatedElement &e : m_rating.Elements)
        new QTreeWidgetItem(StatusReport, {e.Label, e.Status, RatingPercentText(e.Points)});

    lblStatus->setText(m_rating.OverallText());
    QPalette palette = lblStatus->palette();
    switch (m_rating.OverallBand()) {
    case TPageRating::BandRed:
        palette.setColor(QPalette::Window, Qt::red);
        palette.setColor(QPalette::WindowText, Qt::white);
        break;
    case TPageRating::BandYellow:
        palette.setColor(QPalette::Window, Qt::yellow);
        palette.setColor(QPalette::WindowText, Qt::black);
        break;
    case TPageRating::BandGreen:
        palette.setColor(QPalette::Window, Qt::green);
        palette.setColor(QPalette::WindowText, Qt::black);
        break;
    }
    lblStatus->setPalette(palette);
    // Making the row current emits currentItemChanged, which rebuilds the details from the new
    // rating. Without a selection the old details are emptied here.
    if (selected >= 0)
        StatusReport->setCurrentItem(StatusReport->topLevelItem(selected));
    else
        Details->clear();
}

void tfrmauswertung::StatusReportClick()
{
    QTreeWidgetItem *item = StatusReport->currentItem();
    if (!item)
        return;
    const int row = StatusReport->indexOfTopLevelItem(item);
    // The row indexes both m_rating.Elements and currentIds, so these must keep the same order.
    if (row < 0 || row >= RatedCount)
        return;
    const TRatedElement &e = m_rating.Elements[row];
    static const char *const currentIds[] = {"IDS_1003", "IDS_1004", "IDS_1005", "IDS_1006"};
    // What the page holds is shown as text, never as markup of its own.
    QString html = heading(m_st.text(QStringLiteral("IDS_1001"))) + paragraph(e.Status)
                   + heading(m_st.text(QStringLiteral("IDS_1002"))) + paragraph(e.Comment)
                   + heading(m_st.text(QString::fromLatin1(currentIds[row])));
    // The refresh row has a number instead of a text: a delay below 0 gives ID_68, while 0 or
    // more, such as 5, is put into ID_67. The other rows show their text, then its word count and
    // length.
    if (row == RatedRefresh) {
        html += paragraph(m_rating.RefreshDelay < 0 ? m_st.text(QStringLiteral("ID_68"))
                                                    : Format(m_st.text(QStringLiteral("ID_67")), m_rating.RefreshDelay));
    } else {
        html += paragraph(e.Text) + QLatin1String("<p><b><u>")
                + Format(m_st.text(QStringLiteral("ID_66")), e.Words, e.Length).toHtmlEscaped()
                + QLatin1String("</u></b></p>");
    }
    Details->setHtml(html);
}

} // namespace vt
