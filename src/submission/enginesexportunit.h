#pragma once

#include "common/stringtable.h"
#include "ui/stddialogfeldunit.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace vt {

class tdatenmodul;

// Exports the names of the listed services (all, or only the ticked ones) as
// an HTML page and offers to open it.
class tfrmenginesexport : public TfrmVTDialogfeld
{
    Q_OBJECT
public:
    explicit tfrmenginesexport(tdatenmodul *module, QWidget *parent = nullptr);

    QGroupBox *RadioGroupWas;
    QRadioButton *WasItems[2];
    QLabel *LblZielDatei;
    QLineEdit *edtZielDatei;
    QToolButton *btnDateiWaehlen;

    // Writes the file; on success asks whether to open it and closes.
    void btnStartClick();
    void btnDateiWaehlenClick();

    // The file name kept on leaving: the next export of this run of the
    // program offers it.
    static inline QString KeptFileName;

public slots:
    // A typed file name: every way out asks whether to keep it.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ApplyLanguage();

    tdatenmodul *m_module;
    QButtonGroup *m_was;
    QString m_shown; // the file name offered
    StringTable m_st{QStringLiteral("enginesexport")};
};

} // namespace vt
