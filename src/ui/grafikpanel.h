#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <array>

namespace vt {

// A panel painted from nine pictures: four corners, four edges and a body.
class TGrafikPanel : public QWidget
{
    Q_OBJECT
public:
    enum Picture {
        PicTopLeft,
        PicTopRight,
        PicBottomLeft,
        PicBottomRight,
        PicLeft,
        PicRight,
        PicTop,
        PicBottom,
        PicBody,
        PictureCount
    };

    explicit TGrafikPanel(QWidget *parent = nullptr);

    // An index outside 0..8 throws std::out_of_range.
    const QPixmap &GetPicture(int index) const;
    void SetPicture(int index, const QPixmap &picture);
    void SetPictures(const std::array<QPixmap, PictureCount> &pictures);

    // Fills the body while PicBody is empty.
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<QPixmap, PictureCount> m_pictures;
    QColor m_color = QColor(0xf0, 0xf0, 0xf0);
};

// Where each picture of a TGrafikPanel is stretched, given the client
// rectangle and the pictures' sizes (an empty size stands for an empty
// picture). The body rectangle is always set; an empty picture gets a null
// rectangle and is not drawn.
std::array<QRect, TGrafikPanel::PictureCount> GrafikPanelLayout(
    const QRect &client, const std::array<QSize, TGrafikPanel::PictureCount> &sizes);

} // namespace vt
