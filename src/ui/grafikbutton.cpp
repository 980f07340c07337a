/*
 * Turns mouse, keyboard, focus and enabled state into one of four pictures and a clicked signal.
 * The event handlers change flags and ask for a repaint; paintEvent then calls CurrentPicture,
 * which hands the flags to ChooseGrafikButtonPicture, a free function that needs no widget. A
 * click comes from a left release inside, from the caption's mnemonic or from Space and Enter.
 * None of these touches the selected state, which is left to SetSelected.
 */
#include "ui/grafikbutton.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

namespace vt {

// The tests run in order of rank: a selected button that is also disabled still returns
// PicPressed, and the mouse flags count just for an enabled, unselected one.
int ChooseGrafikButtonPicture(bool selected, bool enabled, bool mouseInside, bool mouseDown, bool pressedEmpty)
{
    using B = TGrafikButton;
    if (selected)
        return pressedEmpty ? B::PicMouseOver : B::PicPressed;
    if (!enabled)
        return B::PicDisable;
    if (mouseInside)
        return mouseDown ? B::PicPressed : B::PicMouseOver;
    return B::PicNormal; // also while pressed with the pointer outside
}

TGrafikButton::TGrafikButton(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

const QPixmap &TGrafikButton::GetPicture(int index) const
{
    // The method returns a reference, so a bad index needs an object that outlives the call.
    static const QPixmap none;
    return index >= 0 && index < PictureCount ? m_pictures[index] : none;
}

void TGrafikButton::SetPicture(int index, const QPixmap &picture)
{
    if (index < 0 || index >= PictureCount)
        return;
    m_pictures[index] = picture;
    update();
}

void TGrafikButton::SetPictures(const std::array<QPixmap, PictureCount> &pictures)
{
    m_pictures = pictures;
    update();
}

void TGrafikButton::SetSelected(bool selected)
{
    m_selected = selected;
    update();
}

void TGrafikButton::SetCaption(const QString &caption)
{
    m_caption = caption;
    // The old mnemonic is given back first, or its letter would stay registered to this widget
    // after the caption changed.
    if (m_shortcutId)
        releaseShortcut(m_shortcutId);
    m_shortcutId = grabShortcut(QKeySequence::mnemonic(caption));
    setAccessibleName(QString(caption).remove(QLatin1Char('&')));
}

bool TGrafikButton::event(QEvent *event)
{
    if (event->type() == QEvent::Shortcut && static_cast<QShortcutEvent *>(event)->shortcutId() == m_shortcutId) {
        if (focusPolicy() != Qt::NoFocus)
            setFocus(Qt::ShortcutFocusReason);
        emit clicked();
        return true;
    }
    return QWidget::event(event);
}

void TGrafikButton::SetTransColor(const QColor &color)
{
    m_transColor = color;
    update();
}

void TGrafikButton::SetBkColor(const QColor &color)
{
    m_bkColor = color;
    update();
}

int TGrafikButton::CurrentPicture() const
{
    return ChooseGrafikButtonPicture(m_selected, isEnabled(), m_mouseInside, m_mouseDown,
                                     m_pictures[PicPressed].isNull());
}

void TGrafikButton::paintEvent(QPaintEvent *)
{
    const QPixmap &picture = m_pictures[CurrentPicture()];
    if (picture.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(rect(), picture);
    if (hasFocus()) {
        // Light and dark dashes, seen on any picture.
        const QRect frame = rect().adjusted(3, 3, -4, -4);
        // drawRect with a one pixel pen reaches one pixel past the rectangle's width, hence -4 at
        // the far sides: a button 100 wide gives x 3 and width 93, drawn from 3 to 96, with three
        // pixels free on either side.
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(frame);
        p.setPen(QPen(Qt::white, 1, Qt::DashLine));
        p.drawRect(frame);
    }
}

void TGrafikButton::enterEvent(QEnterEvent *event)
{
    m_mouseInside = true;
    update();
    QWidget::enterEvent(event);
}

void TGrafikButton::leaveEvent(QEvent *event)
{
    m_mouseInside = false;
    update();
    QWidget::leaveEvent(event);
}

void TGrafikButton::mousePressEvent(QMouseEvent *event)
{
    m_mouseInside = true;
    m_mouseDown = true;
    update();
    QWidget::mousePressEvent(event);
}

void TGrafikButton::mouseMoveEvent(QMouseEvent *event)
{
    // While a button is held the pointer belongs to this widget, so leaving
    // and coming back are seen here rather than as leave and enter events.
    if (m_mouseDown) {
        const bool inside = rect().contains(event->position().toPoint());
        if (inside != m_mouseInside) {
            m_mouseInside = inside;
            update();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void TGrafikButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Worked out before m_mouseDown is cleared below, since a release counts only after a press
    // seen here.
    const bool click = m_mouseDown && event->button() == Qt::LeftButton
                       && rect().contains(event->position().toPoint());
    m_mouseDown = false;
    m_mouseInside = rect().contains(event->position().toPoint());
    update();
    QWidget::mouseReleaseEvent(event);
    // Emitted last, with the flags settled, because a slot may delete the button or open a dialog.
    if (click)
        emit clicked();
}

void TGrafikButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space: case Qt::Key_Return: case Qt::Key_Enter:
        // Enter on the number pad carries KeypadModifier; combinations such as Ctrl+Enter go on to
        // the base class.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            event->accept();
            emit clicked();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void TGrafikButton::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void TGrafikButton::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

void TGrafikButton::changeEvent(QEvent *event)
{
    // isEnabled() feeds the picture choice, so a change of it needs a repaint just as the flags
    // do.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace vt
