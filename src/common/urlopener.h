#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace vt {

// The one way the program hands an address to the desktop: web and mail
// addresses (http, https, mailto) and existing local documents. Everything
// else (file:, javascript:, other schemes, programs) is refused.
class UrlOpener
{
public:
    static UrlOpener &instance();

    // Whether a failure to start a program is shown to the user here, or
    // left to the caller (a program with messages of its own).
    enum class Failure { Shown, Quiet };

    // Both return false for a refused address or file, and also when the
    // desktop could not start a program for it.
    bool openUrl(const QString &address, Failure failure = Failure::Shown);
    // Opens an existing local document (an HTML page, RTF or text report...).
    bool openLocalFile(const QString &path, Failure failure = Failure::Shown);

    static bool isAllowedUrl(const QUrl &url);
    static bool isDocumentFile(const QString &path);

    // Tests replace the desktop with a recorder.
    using Launcher = std::function<bool(const QUrl &)>;
    void setLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    // The desktop's own: false when no program is set up for the address
    // (no web browser installed, say), where the desktop's opener would
    // start and fail without a word.
    static bool desktopLauncher(const QUrl &url);
    static bool desktopHasHandler(const QUrl &url);

private:
    UrlOpener();
    Launcher m_launcher;
};

} // namespace vt
