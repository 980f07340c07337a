#pragma once

#include "common/stringtable.h"

#include <QDialog>

class QComboBox;
class QPushButton;

namespace vt {

// "Open URL...": a URL with the recently used ones offered.
class TfrmOpenURL : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOpenURL(const QStringList &History, QWidget *parent = nullptr);

    QComboBox *cbURL;
    QPushButton *btOK, *btCancel, *btHelp;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    StringTable m_st{QStringLiteral("sitechecker")};
};

// The URL as typed, or an empty string when the dialog was not confirmed.
// History is newest first; the newest one is offered.
QString AskURL(QWidget *parent, const QStringList &History);

} // namespace vt
