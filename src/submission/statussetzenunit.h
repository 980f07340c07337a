#pragma once

#include "common/stringtable.h"
#include "ui/stddialogfeldunit.h"

class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QRadioButton;

namespace vt {

class tdatenmodul;

// Sets or deletes the "submitted" date of the current service or of every
// service. The caller presets the action (0 delete, 1 set); OK applies it.
class TfrmStatusSetzen : public TfrmVTDialogfeld
{
    Q_OBJECT
public:
    enum Extent { OnlySelected = 0, AllServices = 1 };
    enum Action { DeleteStatus = 0, SetStatus = 1 };

    // currentNr: the service the page shows as current (0 when none).
    TfrmStatusSetzen(tdatenmodul *module, int currentNr, QWidget *parent = nullptr);

    int Umfang() const;
    void SetUmfang(int extent);
    int Aktion() const;
    void SetAktion(int action);

    QGroupBox *rgrpUmfang, *rgrpAktion;
    QRadioButton *UmfangItems[2];
    QRadioButton *AktionItems[2];
    QDateEdit *Datum;

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void AktionChanged();
    void ApplyLanguage();

    tdatenmodul *m_module;
    int m_currentNr;
    QButtonGroup *m_umfang, *m_aktion;
    StringTable m_st{QStringLiteral("statussetzen")};
};

} // namespace vt
