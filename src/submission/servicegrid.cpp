/*
 * Shows the services as a table in which whole rows are chosen, and turns mouse and key input into
 * signals. The grid changes no tick itself: it emits toggleRequested with a row number and leaves
 * the writing to the receiver. Background and highlight go into the palette, while the cell text
 * colour is kept in m_text, which the delegate reads back as it prepares a cell. The frame drawn
 * in paintEvent depends on the focus, so both focus handlers ask for a repaint.
 */
#include "submission/servicegrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vt {

TServiceGrid::TServiceGrid(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows are chosen, never cells: Tab moves on to the next control.
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(11);
    horizontalHeader()->setFixedHeight(21);
    horizontalHeader()->setHighlightSections(false);
    // The view does not take ownership of a delegate; the grid as its parent deletes it.
    setItemDelegate(new TServiceGridDelegate(this));
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
}

// fixedWidth has to cover everything but the stretch column, including the row header and the
// vertical scroll bar, because it is subtracted from the width of the whole widget.
void TServiceGrid::SetStretchColumn(int column, int fixedWidth)
{
    m_stretchColumn = column;
    m_fixedWidth = fixedWidth;
    FitStretchColumn();
}

void TServiceGrid::SetColours(const QColor &background, const QColor &text, const QColor &highlight)
{
    m_text = text;
    QPalette p = palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::black);
    setPalette(p);
    // The headers keep the colours of buttons.
    for (QHeaderView *header : {horizontalHeader(), verticalHeader()}) {
        QPalette h = header->palette();
        h.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
        header->setPalette(h);
    }
}

void TServiceGrid::FitStretchColumn()
{
    // A resize can come before a column is set, hence the test for -1. With a fixed width of 450,
    // a grid 600 wide gives the column 150; at 470 the remaining 20 is raised to 40.
    if (m_stretchColumn >= 0)
        setColumnWidth(m_stretchColumn, std::max(40, width() - m_fixedWidth));
}

void TServiceGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    FitStretchColumn();
}

void TServiceGrid::mousePressEvent(QMouseEvent *event)
{
    // The base class goes first, so the clicked row is already the current one when the signals go
    // out.
    QTableView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // Another mouse button, even on the tick column, and a press on the empty area both end in
    // gridClicked.
    if (event->button() == Qt::LeftButton && index.isValid() && index.column() == m_tickColumn) {
        emit toggleRequested(index.row());
        emit tickClicked();
    } else {
        emit gridClicked();
    }
}

void TServiceGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // On the tick column the press of this click has toggled already.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && index.column() != m_tickColumn)
        emit toggleRequested(index.row());
    event->accept();
}

void TServiceGrid::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // The replacement key carries no modifier, so the base class sees a plain Home or Down
    // although Ctrl may still be held.
    const auto forward = [this](int key) {
        QKeyEvent moved(QEvent::KeyPress, key, Qt::NoModifier);
        QTableView::keyPressEvent(&moved);
    };
    switch (event->key()) {
    case Qt::Key_F1:
        emit helpRequested();
        return;
    case Qt::Key_Space:
        // Without a current row there is nothing to toggle, but the key is consumed all the same.
        if (currentIndex().isValid())
            emit toggleRequested(currentIndex().row());
        return;
    case Qt::Key_End:
    case Qt::Key_Right:
        forward(ctrl ? Qt::Key_Home : Qt::Key_Down);
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

void TServiceGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
}

void TServiceGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
    emit left();
}

void TServiceGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // The current row is drawn alike with and without the focus: a frame in
    // the highlight colour shows that the grid has it.
    if (!hasFocus())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight).darker(150), 2));
    // The pen is two pixels wide and centred on the line, so an inset of one pixel keeps the frame
    // inside the viewport.
    painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
}

void TServiceGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const auto *grid = qobject_cast<const TServiceGrid *>(option->widget);
    if (!grid)
        return;
    // The whole index is compared, not the row, so one cell turns white. Its selected state must
    // go, or the style would paint the highlight over the white brush.
    if (grid->currentIndex() == index) {
        option->state &= ~QStyle::State_Selected;
        option->backgroundBrush = Qt::white;
        option->palette.setColor(QPalette::Text, Qt::black);
    } else {
        option->palette.setColor(QPalette::Text, grid->TextColour());
    }
}

} // namespace vt
