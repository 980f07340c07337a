#pragma once

#include "common/stringtable.h"
#include "ui/formmitinfofenster.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace vt {

class tdatenmodul;

// Chooses the services offered to the Submission Assistant: all services or
// only those without automatic submission, optionally only the ticked ones
// and only those the user's filter lets through. Every choice is applied to
// the module's list at once; the dialog ends with OK ("Next") only when the
// list is not empty. The choices are remembered in the file "ma" of the
// program folder.
class tfrmmanuelleanmeldungauswahl : public QDialog, public TfrmVT
{
    Q_OBJECT
public:
    explicit tfrmmanuelleanmeldungauswahl(tdatenmodul *module, QWidget *parent = nullptr);

    QGroupBox *rgSDAuswahl;
    QRadioButton *SDAuswahlItems[2];
    QCheckBox *chkbNurMarkierteSD, *chkbFilterBeruecksichtigen;
    QPushButton *btnWeiter, *btnAbbrechen, *btnHilfe;
    QLabel *StatusBar;

    void btnWeiterClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ChoiceChanged();
    void RestoreChoices();
    void StoreChoices() const;
    void ApplyLanguage();

    tdatenmodul *m_module;
    QButtonGroup *m_auswahl;
    StringTable m_st{QStringLiteral("manuelleanmeldungauswahl")};
};

} // namespace vt
