#pragma once

#include "common/stringtable.h"

#include <QLabel>
#include <QWidget>

namespace vt {

// The borderless window shown while the program starts. Showing it loads the
// settings and checks the screen.
class tfrmsplashmain : public QWidget
{
    Q_OBJECT
public:
    explicit tfrmsplashmain(QWidget *parent = nullptr);

    // The start-up work: defaults, settings, language, screen checks.
    // False when the program must end (screen too small).
    bool FormShow();

    QLabel *SplashImage = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label1 = nullptr;

private:
    void applyTexts();
    StringTable m_st{QStringLiteral("splash")};
};

} // namespace vt
