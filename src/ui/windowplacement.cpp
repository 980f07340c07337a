#include "ui/windowplacement.h"

#include "common/inifile.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace vt {

namespace {

// The frame the desktop puts around the window, once the desktop has told.
QMargins knownFrameOf(const QWidget *window)
{
    if (const QWindow *handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    return {};
}

// The frame the desktop puts around the window: known once it was shown;
// before, that of another window of the program is the best guess, and with
// none shown yet (the program's first window) a title bar as high as the
// style draws one. A window placed with no frame at all would end up with
// its title bar's height below the screen.
QMargins frameOf(const QWidget *window)
{
    if (const QMargins known = knownFrameOf(window); !known.isNull())
        return known;
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    for (const QWindow *other : QGuiApplication::topLevelWindows())
        if (other->isVisible() && !other->frameMargins().isNull())
            return other->frameMargins();
    // The title bar is what matters; the thin edges are taken in once the
    // desktop has told the real frame (KeepWindowsOnScreen).
    const int title = std::max(30, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window));
    return QMargins(0, title, 0, 0);
}

QScreen *screenOf(const QWidget *window)
{
    if (QScreen *under = QGuiApplication::screenAt(window->geometry().center()))
        return under;
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

void fitInto(QWidget *window, bool resize);

class ScreenKeeper : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Fitted before the desktop maps the window; a window the desktop
        // shows again (from minimised) is where the user left it.
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
            auto *window = static_cast<QWidget *>(watched);
            const Qt::WindowType type = window->windowType();
            if (window->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Tool
                && type != Qt::SplashScreen && type != Qt::Desktop) {
                FitWindowIntoScreen(window);
                // The frame was guessed: once the desktop has framed the
                // window, it is fitted again by its real frame.
                if (knownFrameOf(window).isNull() && !(window->windowFlags() & Qt::FramelessWindowHint))
                    m_unframed.append(window);
            }
        } else if (!m_unframed.isEmpty() && watched->isWidgetType()
                   && (event->type() == QEvent::Move || event->type() == QEvent::Resize
                       || event->type() == QEvent::WindowActivate || event->type() == QEvent::UpdateRequest)) {
            auto *window = static_cast<QWidget *>(watched);
            m_unframed.removeAll(nullptr);
            if (m_unframed.contains(window) && !knownFrameOf(window).isNull()) {
                m_unframed.removeAll(window);
                fitInto(window, false);
            }
        } else if (event->type() == QEvent::Hide && !m_unframed.isEmpty() && watched->isWidgetType()) {
            m_unframed.removeAll(static_cast<QWidget *>(watched));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QPointer<QWidget>> m_unframed;
};

// Makes the window no larger than the area (down to its minimum size) when
// resize is set, and moves a window the program placed into the area.
void fitInto(QWidget *window, bool resize)
{
    if (!window->isWindow() || window->isMaximized() || window->isFullScreen())
        return;
    const QScreen *screen = screenOf(window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    if (resize) {
        const QSize size = window->size().boundedTo(area.size().shrunkBy(frame)).expandedTo(window->minimumSize());
        if (size != window->size())
            window->resize(size);
    }
    // Where the desktop places the window, it keeps it on the screen itself.
    if (!window->testAttribute(Qt::WA_Moved))
        return;
    const QSize outer = window->size().grownBy(frame);
    const QPoint at = window->pos(); // the frame's corner
    const QPoint inside(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
                        std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    if (inside != at)
        window->move(inside);
}

} // namespace

void FitWindowIntoScreen(QWidget *Window)
{
    fitInto(Window, true);
}

QObject *KeepWindowsOnScreen()
{
    auto *keeper = new ScreenKeeper(qApp);
    qApp->installEventFilter(keeper);
    return keeper;
}

void ReadWindowPlacement(const IniFile &Ini, const QString &Section, QWidget *Window, QSize Minimum)
{
    constexpr int kLargest = 10000;
    const int width = Ini.readInteger(Section, QStringLiteral("Width"), 0);
    const int height = Ini.readInteger(Section, QStringLiteral("Height"), 0);
    if (width >= Minimum.width() && height >= Minimum.height() && width <= kLargest && height <= kLargest) {
        Window->resize(width, height);
        Window->move(Ini.readInteger(Section, QStringLiteral("Left"), Window->x()),
                     Ini.readInteger(Section, QStringLiteral("Top"), Window->y()));
        // The size stays as stored; showing the window fits it to its screen.
        fitInto(Window, false);
    }
    if (Ini.readBool(Section, QStringLiteral("Maximized"), false))
        Window->setWindowState(Window->windowState() | Qt::WindowMaximized);
}

void WriteWindowPlacement(IniFile &Ini, const QString &Section, const QWidget *Window)
{
    const QRect r = Window->normalGeometry().isValid() ? Window->normalGeometry() : Window->geometry();
    // The place is read back with move(), which places the frame: the
    // frame's place is written, or the window would creep by its title bar
    // at every start.
    const QPoint frame = Window->geometry().topLeft() - Window->pos();
    Ini.writeInteger(Section, QStringLiteral("Left"), r.x() - frame.x());
    Ini.writeInteger(Section, QStringLiteral("Top"), r.y() - frame.y());
    Ini.writeInteger(Section, QStringLiteral("Width"), r.width());
    Ini.writeInteger(Section, QStringLiteral("Height"), r.height());
    Ini.writeBool(Section, QStringLiteral("Maximized"), Window->isMaximized());
}

} // namespace vt
