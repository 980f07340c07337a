#pragma once

#include "common/stringtable.h"
#include "submission/engine/filterchoices.h"
#include "ui/stddialogfeldunit.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;

namespace vt {

class tdatenmodul;

// The filter dialog: the user's service filter by kind, country, submission
// and rating. Every change shows at once how many services the filter lets
// through (the module lists all services through it meanwhile); on OK the
// filter stays in UserFilter. The caller saves the module's list state before
// and restores it afterwards (and UserFilter on Cancel). The boxes start
// with the conditions of the current UserFilter and the stored country ticks.
class TfrmFilterDlg : public TfrmVTDialogfeld
{
    Q_OBJECT
public:
    explicit TfrmFilterDlg(tdatenmodul *module, QWidget *parent = nullptr);

    FilterChoices Choices() const;
    // Shows the filter the boxes stand for and its counts.
    void RebuildPreview();

    QGroupBox *GroupTypes;
    QCheckBox *DirectoriesChkBox, *SpiderEnginesChkBox, *OtherChkBox;
    QLabel *DirectoriesLbl, *SpiderEnginesLbl, *OtherLbl;
    QGroupBox *GroupCountries;
    QCheckBox *LaenderBegrenzungChkBox;
    QListWidget *LaenderListeChkBox;
    QGroupBox *GroupOther;
    QCheckBox *NurFehlerhafteRegChkBox, *AbDatumChkBox, *NurTop100ChkBox;
    QDateEdit *DateTimePicker1;
    QLabel *AbDatumLbl;
    QLabel *StatusPanel0, *StatusPanel1;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void FillCountries();
    void FitCountryColumns();
    void SetBoxesFrom(const ServiceFilter &filter);
    void ApplyLanguage();
    QString tx(const char *id) const { return m_st.text(QString::fromLatin1(id)); }

    tdatenmodul *m_module;
    bool m_filling = false;
    StringTable m_st{QStringLiteral("filterdlg")};
};

} // namespace vt
