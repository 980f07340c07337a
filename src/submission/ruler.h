#pragma once

#include <QWidget>

namespace vt {

// Paragraph indents in points as the ruler shows them: the first line's
// indent from the margin, the other lines' indent relative to the first
// line, and the right indent.
struct TIndents {
    int first = 0;
    int left = 0;
    int right = 0;
};

// The ruler over the report editor: three marks (first-line indent, left
// indent, right indent) that follow the caret's paragraph and set its
// indents when dragged. One point is 4/3 pixel; products are truncated.
class TRuler : public QWidget
{
    Q_OBJECT
public:
    enum Mark { FirstIndMark, LeftIndMark, RightIndMark };
    static constexpr int kMarkWidth = 8; // the grab offset is half of it

    explicit TRuler(QWidget *parent = nullptr);

    // Places the marks for the paragraph's indents.
    void SetIndents(const TIndents &indents);
    int MarkLeft(Mark mark) const { return m_left[mark]; }
    // The client width the formulas use.
    int RulerWidth() const { return width(); }

    // Where a mark's left edge lies for the indents, and the indent a mark's
    // position gives (first and left marks need the first indent in force).
    static int MarkLeftFor(Mark mark, const TIndents &indents, int rulerWidth);
    static int FirstIndentAt(int markLeft);
    static int LeftIndentAt(int markLeft, int firstIndent);
    static int RightIndentAt(int markLeft, int rulerWidth);

    // Drags a mark to x (the mouse position) and releases it there, as the
    // mouse does.
    void DragMark(Mark mark, int x);

signals:
    // A mark was released: the paragraph takes these indents.
    void IndentsChanged(const TIndents &indents);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void press(Mark mark, int x);
    void move(int x);
    void release();

    TIndents m_indents;
    int m_left[3] = {2, 2, 0};
    int m_dragOffset = 0;
    int m_dragging = -1;
};

} // namespace vt
