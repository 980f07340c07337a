#pragma once

#include "common/stringtable.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace vt {

struct TWebFileInfo;

// "Properties": the links on a page and the pages that link to it.
class TfrmProps : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmProps(QWidget *parent = nullptr);
    void Show(const TWebFileInfo &Info);

    QLineEdit *edURL;
    QLabel *lbLinksOnCount, *lbLinksFromCount;
    QPlainTextEdit *mmLinksOn, *mmLinksFrom;

private:
    StringTable m_st{QStringLiteral("sitechecker")};
};

void ShowLinkProperties(QWidget *parent, const TWebFileInfo &Info);

} // namespace vt
