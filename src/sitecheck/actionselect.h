#pragma once

#include "common/stringtable.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace vt {

// "Select action to perform": which tools a run uses, and whether the choice
// is remembered. Tool numbers: 0 All-in-One, 1 Link Checker, 2 HTML
// Validator, 3 Load Time Checker, 4 Link Popularity, 5 Code Shrinker.
class TfrmActionSelect : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmActionSelect(QWidget *parent = nullptr);

    bool ConfigMode = false;
    bool FromDialog = false;
    bool AllChosen = false;
    int ChosenTool = 0;

    // The button of a tool number.
    QPushButton *Button(int Tool) const;
    bool IsToolSelected(int Tool) const;
    bool MultipleSelected() const;
    // The tag of the first pressed button in the order Link Checker, HTML
    // Validator, Load Time, Link Popularity, All-in-One, Code Shrinker; -1 none.
    int FirstPressed() const;
    // Shows the chooser; unless confirmed every button and the check box get
    // their state back. True when confirmed.
    bool ShowActionDialog();

    void LoadState();
    bool SaveState() const;

    QCheckBox *ckbDefault;
    QPushButton *btOK, *btCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void clicked(int Tool);
    void updateOk();
    QPushButton *m_buttons[6];
    StringTable m_st{QStringLiteral("sitechecker")};
};

} // namespace vt
