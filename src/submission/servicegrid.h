#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

namespace vt {

// The service grid: whole rows are chosen, the current cell is drawn white,
// a click on the tick column, a double click anywhere and Space ask to toggle
// the row's tick, and a few keys are turned into
// row moves as the grid has always done (Ctrl+End and Ctrl+Right become
// Home, End and Right become Down).
class TServiceGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TServiceGrid(QWidget *parent = nullptr);

    // The column of the tick (Ausgewaehlt); -1 when none.
    int TickColumn() const { return m_tickColumn; }
    void SetTickColumn(int column) { m_tickColumn = column; }
    // The column that takes the width the fixed columns leave.
    void SetStretchColumn(int column, int fixedWidth);
    // Background of the cells and the unused area, their text, and the
    // colour of the chosen row (drawn with black text).
    void SetColours(const QColor &background, const QColor &text, const QColor &highlight);
    QColor TextColour() const { return m_text; }

signals:
    void toggleRequested(int row);
    void tickClicked();
    void gridClicked(); // a click anywhere but on the tick column
    void helpRequested();
    void left();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void FitStretchColumn();

    int m_tickColumn = -1;
    int m_stretchColumn = -1;
    int m_fixedWidth = 0;
    QColor m_text = Qt::black;
};

// Draws the grid's current cell white with black text and the rest of the
// chosen row in the highlight colours.
class TServiceGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

} // namespace vt
