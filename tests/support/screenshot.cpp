#include "support/screenshot.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace vt::test {

void saveScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("VT_SCREENSHOT_DIR");
    if (folder.isEmpty() || !widget)
        return;
    QDir().mkpath(folder);
    // On a real display server the screen holds what the web engine drew,
    // which a widget grab does not see.
    const bool onScreen = QGuiApplication::platformName() == QLatin1String("xcb") && widget->isVisible();
    const QPixmap picture = onScreen ? widget->screen()->grabWindow(widget->winId()) : widget->grab();
    picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace vt::test
