#pragma once

#include "common/stringtable.h"
#include "shell/engine/optionvalues.h"
#include "shell/engine/systemproxy.h"
#include "ui/stddialogfeldunit.h"

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vt {

// The options dialog: the program-wide settings on five pages. OK writes the
// controls into the settings and saves "vt.ini"; Cancel writes nothing, but
// the message switches and the proxy choice take effect as soon as they are
// changed.
class tfrmoptionendlg : public TfrmVTDialogfeld
{
    Q_OBJECT
public:
    explicit tfrmoptionendlg(QWidget *parent = nullptr);

    // What the dialog asks of the desktop; tests replace them.
    std::function<QString(QWidget *)> ChooseFolder;              // "" when cancelled
    std::function<QString(QWidget *, const QString &start)> ChooseTemplate; // "" when cancelled
    std::function<TSystemProxy()> ReadProxy;

    void OvcOutlineMeldungenNodeClick(QTreeWidgetItem *node);
    void Button1Click();
    void Button2Click();
    void CheckBoxProxyVerwendenClick();
    void btnWinEinlesenClick();
    void btnTonlineClick();
    void CheckBoxInfoFensterZeigenClick();
    void ChooseDirClick(QLineEdit *edit);
    void btnChooseFileClick();
    void SetStammHTML(QComboBox *changed);
    void SetStammRTF(QComboBox *changed);
    void btnOKClick();

    // The values the controls hold now.
    TOptionValues ControlValues() const;

    QTabWidget *PageControl;
    QCheckBox *CheckBoxTDT, *CheckBoxAssi, *CheckBoxAutoUpdates;
    QSpinBox *SpinThreads, *SpinTimeOut, *SpinAutoV, *SpinDropDown;
    QTreeWidget *OvcOutlineMeldungen;
    QPushButton *Button1, *Button2;
    QCheckBox *CheckBoxProxyVerwenden;
    QLineEdit *EditProxy, *EditProxyPort, *EditProxyUser, *EditProxyPasswort;
    QPushButton *btnWinEinlesen, *btnTonline;
    QCheckBox *CheckBoxInfoFensterZeigen;
    QRadioButton *RadioFocus, *RadioMaus;
    std::array<QToolButton *, 4> PosButtons{};
    QButtonGroup *PosGroup;
    QLineEdit *EditStammHTML, *EditStammRTF, *EditSchablone;
    QToolButton *btnChooseHTML, *btnChooseRTF, *btnChooseFile;
    QComboBox *CBHTML1, *CBHTML2, *CBRTF1, *CBRTF2;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *createGeneralPage();
    QWidget *createMessagesPage();
    QWidget *createProxyPage();
    QWidget *createInfoPage();
    QWidget *createPathsPage();
    void FormShow();
    void FormActivate();
    void BuildOutline();
    void SetAllNodes(bool checked);
    void SetPartner(QComboBox *changed, QComboBox *first, QComboBox *second);
    void ApplyLanguage();
    QString tx(const char *id) const { return m_st.text(QString::fromLatin1(id)); }

    StringTable m_st{QStringLiteral("optionen")};
    std::vector<std::pair<QWidget *, const char *>> m_texts;
    bool m_building = false;
};

// After the options dialog: the floating info window follows the settings
// (created or released) and docks beside the window.
void ApplyInfoWindowSettings(TfrmVT &window);

} // namespace vt
