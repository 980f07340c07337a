/*
 * Builds the fixed-size splash window and does the first part of the start-up. The constructor
 * sets the labels in the language active at that moment; FormShow then loads the settings,
 * switches to their language, sets the labels again and checks the primary screen. FormShow is
 * called explicitly, not by showing the window, and its result tells the caller whether to go on.
 */
#include "shell/splashunit.h"

#include "common/format.h"
#include "common/globvars.h"
#include "common/messages.h"
#include "common/settingsstore.h"
#include "common/utils.h"
#include "shell/engine/screencheck.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace vt {

tfrmsplashmain::tfrmsplashmain(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmsplashmain"));
    setFixedSize(500, 250);
    SplashImage = new QLabel(this);
    SplashImage->setGeometry(0, 0, 500, 250);
    SplashImage->setPixmap(QPixmap::fromImage(LoadJpegResource(QStringLiteral("JPEG_SPLASH"))));
    Label5 = new QLabel(this);
    Label5->setGeometry(36, 150, 430, 30);
    Label5->setStyleSheet(QStringLiteral("color: #ffd34d; font-size: 17px; font-weight: bold;"));
    Label1 = new QLabel(this);
    Label1->setGeometry(36, 206, 430, 24);
    Label1->setStyleSheet(QStringLiteral("color: #cfe8ff; font-size: 11px;"));
    applyTexts();
}

void tfrmsplashmain::applyTexts()
{
    Label5->setText(m_st.text(QStringLiteral("Label5")));
    Label1->setText(m_st.text(QStringLiteral("Label1")));
}

bool tfrmsplashmain::FormShow()
{
    // The program folder was fixed by the caller (it decides the data root).
    SetDefaultSettings();
    // A failed load does not stop the start. An empty name from UnreadableSettingsKeptAs leads to
    // an error, any other to a warning that names both files. Both appear before the language of
    // the settings is set.
    if (!LoadSettings()) {
        const QString kept = UnreadableSettingsKeptAs();
        if (kept.isEmpty())
            showError(Format(m_st.text(QStringLiteral("ST_3")), QDir::toNativeSeparators(SettingsFilePath()))
                      + QStringLiteral("\n\n") + m_st.text(QStringLiteral("ST_4")));
        else
            showWarning(Format(m_st.text(QStringLiteral("SettingsKept")), QDir::toNativeSeparators(SettingsFilePath()),
                               QDir::toNativeSeparators(kept)));
    }
    LanguageDispatcher::instance().setActiveLanguage(RegistryEintraege.IDUISprache);
    applyTexts();

    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen there is nothing to measure, so the checks are skipped and the
    // start goes on.
    if (!screen)
        return true;
    QSize pixels;
    const ScreenCheck check = CheckScaledScreen(screen->size(), screen->logicalDotsPerInchX(),
                                                screen->devicePixelRatio(), screen->depth(), &pixels);
    // RunOrvanta creates the main window after this method, so the new default size is in place by
    // then.
    if (check.largeFonts) {
        MainWindowDefaultWidth = 792;
        MainWindowDefaultHeight = 563;
    }
    // A screen that is too small ends the program, while too few colours below bring just a
    // warning.
    if (check.tooSmall) {
        showInformation(Format(m_st.text(QStringLiteral("ST_1")), kProgramName, pixels.width(), pixels.height()));
        return false;
    }
    if (check.fewColours)
        showWarning(Format(m_st.text(QStringLiteral("ST_2")), check.colourCount));
    return true;
}

} // namespace vt
