#pragma once

#include "common/stringtable.h"
#include "sitecheck/engine/checkoptions.h"
#include "sitecheck/toolentry.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QTabWidget;

namespace vt {

class TListEditor;

// The options page of the link checker (TfrmChkOptions, section
// "CheckerOptions") and, with LoadTime, of the load-time checker
// (TfrmLTOptions, section "LoadTimeOptions", with speeds, extensions and
// embedded tags on tabs of their own).
class TCheckerOptionsPage : public QWidget, public IToolOptionsPage
{
    Q_OBJECT
public:
    TCheckerOptionsPage(bool LoadTime, QWidget *parent = nullptr);

    QWidget *Widget() override { return this; }
    void LoadOptions() override;
    bool SaveOptions() override;

    TCheckerOptions Options() const;
    void SetOptions(const TCheckerOptions &Options);
    bool CheckExternal() const;

    QSpinBox *seThreads;
    QCheckBox *ckbTags[kLinkTagCount];
    QCheckBox *ckbExternal = nullptr;
    TListEditor *lbSkipLinks;
    TListEditor *lbSpeeds = nullptr, *lbExt = nullptr, *lbTags = nullptr;

private:
    void applyLanguage();
    bool m_loadTime;
    QString m_section;
    StringTable m_st;
    QGroupBox *gbTags, *gbSkip;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_threadsLabel;
};

// The pages alive (the hub's options dialog creates them), or nullptr.
TCheckerOptionsPage *LinkCheckerOptionsPage();
TCheckerOptionsPage *LoadTimeOptionsPage();

} // namespace vt
