#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <array>

namespace vt {

// A button painted from four state pictures, with a latched selected state
// that windows use to mark their current choice. It takes no focus unless a
// window gives it a focus policy; with the focus it shows a frame, and Space
// or Enter press it.
class TGrafikButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption)
public:
    enum Picture { PicNormal, PicPressed, PicDisable, PicMouseOver, PictureCount };

    explicit TGrafikButton(QWidget *parent = nullptr);

    const QPixmap &GetPicture(int index) const;
    // Index 0..3; any other index changes nothing.
    virtual void SetPicture(int index, const QPixmap &picture);
    void SetPictures(const std::array<QPixmap, PictureCount> &pictures);

    bool Selected() const { return m_selected; }
    void SetSelected(bool selected);

    // Kept for the windows that set them; they take no part in drawing.
    QColor TransColor() const { return m_transColor; }
    void SetTransColor(const QColor &color);
    QColor BkColor() const { return m_bkColor; }
    void SetBkColor(const QColor &color);

    // The picture the button shows now (an index of Picture).
    int CurrentPicture() const;

    // The caption its pictures show: its Alt letter ("&Website") presses the
    // button, as a click does. The pictures are drawn by the window.
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);

signals:
    void clicked();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::array<QPixmap, PictureCount> m_pictures;
    bool m_mouseInside = false;
    bool m_mouseDown = false;
    bool m_selected = false;
    QColor m_transColor;
    QColor m_bkColor;
    QString m_caption;
    int m_shortcutId = 0;
};

// Which picture a TGrafikButton shows: while selected the pressed look (or the
// mouse-over look when there is no pressed picture); else by the mouse, or
// the disabled look.
int ChooseGrafikButtonPicture(bool selected, bool enabled, bool mouseInside, bool mouseDown, bool pressedEmpty);

} // namespace vt
