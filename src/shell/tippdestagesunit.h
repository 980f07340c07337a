#pragma once

#include "common/stringtable.h"
#include "shell/engine/tipfile.h"
#include "ui/formmitinfofenster.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace vt {

// The tip of the day: shows the first tip of the active language's tip file.
// "Next tip" shows the following one; OK (also Escape) stores the start-up
// switch and writes the file back rotated, so the next start shows the tip
// after the last one shown. The window's close button changes nothing.
class TfrmTippDesTages : public QDialog, public TfrmVT
{
    Q_OBJECT
public:
    explicit TfrmTippDesTages(QWidget *parent = nullptr);

    void NextBtnClick();
    void OKBtnClick();

    QLabel *Label1;
    QLabel *Tip;
    QPushButton *OKBtn;
    QPushButton *NextBtn;
    QCheckBox *ShowOnStartup;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormShow();
    void ApplyLanguage();

    StringTable m_st{QStringLiteral("tippdestages")};
    std::optional<TTipFile> m_tips; // the list, while a file was read
};

} // namespace vt
