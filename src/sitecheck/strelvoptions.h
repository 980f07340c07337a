#pragma once

#include "common/stringtable.h"
#include "sitecheck/toolentry.h"
#include "ui/stddialogfeldunit.h"

#include <QHash>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace vt {

class TPopularityOptionsPage;

// "Options": the option pages of the hub's tools on tabs. Every activation
// reads the stored pages again; OK saves them, Abort discards the changes.
class TfrmStrelvpOptions : public TfrmVTDialogfeld
{
    Q_OBJECT
public:
    // Pages in tab order: link checker, HTML validator, load-time checker,
    // link popularity, code shrinker; a tool without a page gets a note.
    TfrmStrelvpOptions(const std::vector<TSiteTool> &Tools, QWidget *parent = nullptr);

    IToolOptionsPage *Page(int Index) const;
    bool CheckRootOnly() const;
    int SearchMatches() const;

    // The engines file of the popularity checker's page: "&Change..." loads
    // another into the page, "&Save" writes the page's engines to one.
    QString EnginesFile() const;
    void LoadEnginesFile(const QString &Path);
    bool SaveEnginesFile(const QString &Path);

    QTabWidget *pcOptions;
    QCheckBox *ckbCheckRootOnly = nullptr;
    QSpinBox *seMatches = nullptr;
    QLineEdit *edEngines = nullptr;
    QPushButton *btChange = nullptr, *btSave = nullptr;

    void LoadPages();
    bool SavePages();

protected:
    void showEvent(QShowEvent *event) override;
    void accept() override;
    void reject() override;

private:
    QWidget *popularityPanel(QWidget *EnginesPage);
    // What the user can change, by the control that shows it (the engines
    // under none): the controls change their order among their siblings as
    // pages are shown.
    QHash<const QWidget *, QString> Values() const;
    std::vector<IToolOptionsPage *> m_pages;
    TPopularityOptionsPage *m_engines = nullptr;
    QLabel *m_lbEngines = nullptr;
    QTabWidget *m_populTabs = nullptr;
    QHash<const QWidget *, QString> m_shown; // the pages' values when shown
    StringTable m_st{QStringLiteral("sitechecker")};
};

// The hub's options dialog while it exists: the popularity checker takes its
// engines file and match count from it.
TfrmStrelvpOptions *SiteCheckerOptions();

// The options' tab widgets show every tab whole, never behind scroll arrows.
void ShowEveryTab(QTabWidget *Tabs);

} // namespace vt
