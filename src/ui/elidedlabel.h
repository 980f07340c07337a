#pragma once

#include <QFrame>

namespace vt {

// A one-line label for places of limited width (status-bar panels, grid
// cells): a text too long for the width is shown elided at its end and the
// whole text becomes the tool tip. text() always returns the whole text.
class TElidedLabel : public QFrame
{
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // The text as it is drawn now.
    QString shownText() const;
    // The label never asks for less than this width.
    void setLeastWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateToolTip();

    QString m_text;
    int m_leastWidth = 0;
};

} // namespace vt
