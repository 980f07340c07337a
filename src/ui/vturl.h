#pragma once

#include <QColor>
#include <QLabel>

namespace vt {

// A hyperlink label: shows its address (or a caption standing for it),
// lights up while the pointer is over it and opens the address in the web
// browser when clicked (http, https and mailto only, through UrlOpener).
// With an empty URL only the clicked() signal does something.
class TVTURL : public QLabel
{
    Q_OBJECT
public:
    explicit TVTURL(QWidget *parent = nullptr);

    // The shown text is Caption, or URL while Caption is empty.
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    QString URL() const { return m_url; }
    void SetURL(const QString &url);

    // An invalid colour stands for the current text colour.
    QColor HighlightColor() const { return m_highlightColor; }
    void SetHighlightColor(const QColor &color);
    bool UseVisitedColor() const { return m_useVisitedColor; }
    void SetUseVisitedColor(bool value) { m_useVisitedColor = value; }
    QColor VisitedColor() const { return m_visitedColor; }
    void SetVisitedColor(const QColor &color);

    QColor TextColor() const;
    // Narrower than its text, the label shows the text cut in the middle
    // (an address keeps its scheme and its end) and the whole as a tool tip.
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ShowText();
    void SetTextColor(const QColor &color);
    bool TextFits() const;
    void UpdateCutTip();

    QString m_caption;
    QString m_url;
    QColor m_highlightColor = Qt::red;
    bool m_useVisitedColor = false;
    QColor m_visitedColor = Qt::black;
    // The colour to restore when the pointer leaves; invalid while not hovering.
    QColor m_savedColor;
    // The tool tip is ours, set while the text is cut.
    bool m_cutTip = false;
};

} // namespace vt
