#pragma once

#include "common/stringtable.h"
#include "sitecheck/toolentry.h"
#include "ui/stddialogfeldunit.h"

#include <vector>

class QCheckBox;
class QSpinBox;
class QTabWidget;

namespace vt {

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

    QTabWidget *pcOptions;
    QCheckBox *ckbCheckRootOnly = nullptr;
    QSpinBox *seMatches = nullptr;

    void LoadPages();
    bool SavePages();

protected:
    void showEvent(QShowEvent *event) override;
    void accept() override;
    void reject() override;

private:
    std::vector<IToolOptionsPage *> m_pages;
    StringTable m_st{QStringLiteral("sitechecker")};
};

} // namespace vt
