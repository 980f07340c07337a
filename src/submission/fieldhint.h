#pragma once

#include "common/stringtable.h"

#include <QFrame>

class QCheckBox;
class QLabel;
class QPushButton;

namespace vt {

class TVTURL;

// A hint of the hint dialog's kinds shown on a page while the user types into
// a field: it takes neither the focus nor any key, so whatever is typed goes
// on into the field. Its box switches the hint off for good (by mouse, or by
// its Alt letter from the field), its link opens the help topic and OK puts
// it away. The page places it; it is drawn like a tool tip.
class TFieldHint : public QFrame
{
    Q_OBJECT
public:
    explicit TFieldHint(QWidget *parent);

    // Shows hint kind when it is due (see TakeHintOnce); true when it does.
    bool ShowOnce(int kind);
    // The kind shown last.
    int Kind() const { return m_kind; }

    QLabel *lblCaption;
    QLabel *lblText;
    TVTURL *OvcURL1;
    QCheckBox *chkBoxNichtmehrZeigen;
    QPushButton *Button1;

private:
    void ApplyLanguage();

    StringTable m_st{QStringLiteral("detailerklaerung")};
    int m_kind = 0;
};

} // namespace vt
