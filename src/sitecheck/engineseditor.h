#pragma once

#include "common/stringtable.h"
#include "sitecheck/engine/queryengines.h"
#include "sitecheck/toolentry.h"

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabBar;
class QToolButton;
class QWidget;

namespace vt {

// The editor of an engines file: a tab per engine and the fields of the
// active one. Modal in the Ranking Analyzer (with OK and Cancel); docked as
// the popularity checker's options page (with the "Active" box).
class TfrmEngines : public QDialog
{
    Q_OBJECT
public:
    TfrmEngines(bool Docked, QWidget *parent = nullptr);

    TEngines Engines;
    QString FileName;

    void LoadEngines();
    void ShowEngine(int Index);
    void UpdateButtons();
    // False, with the message shown, when two engines share a name.
    bool CheckNames();

    QTabBar *pcEngines;
    QWidget *pnMiddle;
    QToolButton *sbAdd, *sbDel, *sbNext, *sbPrev;
    QLineEdit *edPageName, *edURL, *edURLNext, *edTitleStart, *edMatchesStart, *edMatchesEnd, *edParamMark, *edNextPage;
    QPlainTextEdit *meParams;
    QSpinBox *sePerPage;
    QCheckBox *ckbReset, *ckbActive;
    QDialogButtonBox *buttons;

public slots:
    // With changed engines every way out asks whether to keep them.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TEngineInfo *current();
    void applyLanguage();
    void pcEnginesChange();
    StringTable m_st{QStringLiteral("engineseditor")};
    bool m_filling = false;
    QByteArray m_shown; // the engines as loaded
    bool m_docked;
};

// The popularity checker's page of the site checker's options: its engines
// with their "Active" flags.
class TPopularityOptionsPage : public QWidget, public IToolOptionsPage
{
    Q_OBJECT
public:
    explicit TPopularityOptionsPage(QWidget *parent = nullptr);
    QWidget *Widget() override { return this; }
    void LoadOptions() override;
    bool SaveOptions() override;

    TfrmEngines *Editor;
};

} // namespace vt
