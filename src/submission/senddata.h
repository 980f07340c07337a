#pragma once

#include "common/stringtable.h"
#include "submission/engine/postit.h"
#include "ui/elidedlabel.h"
#include "ui/formmitinfofenster.h"

#include <QDialog>
#include <array>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace vt {

class TStatusbericht;

// The modal window in which an automatic submission runs: 24 thread panels,
// the counters of successes and failures, Start/Cancel and Exit. Its caller
// sets Jobs, may switch off sxPostIt1->SaveReplyPages, runs exec() and then
// reads Started(). Every result is appended to ProjectStatus (the current
// project's status list) and to RunStatusReport.
//   tfrmsenddata window(page, &project.Status);
//   window.Jobs = jobs;
//   window.exec();
//   if (window.Started()) ...
class tfrmsenddata : public QDialog, public TfrmVT
{
    Q_OBJECT
public:
    static constexpr int kPanels = 24;

    tfrmsenddata(QWidget *parent, TStatusbericht *ProjectStatus);

    TEnginesZuSenden Jobs;
    bool Started() const { return m_started; }
    int Erfolge() const { return m_successes; }
    int Fehler() const { return m_failures; }

    TsxPostIt *sxPostIt1;
    std::array<QGroupBox *, kPanels> GroupBoxTh{};
    std::array<QLabel *, kPanels> Label{};
    std::array<QProgressBar *, kPanels> StatusProgBar{};
    QLabel *LabelErfolg;
    QLabel *LabelFehler;
    QPushButton *StartenButton;
    QPushButton *SchliessenButton;
    QPushButton *HilfeButton;
    std::array<TElidedLabel *, 3> StatusBar1{}; // a long last message is elided, the window keeps its width

    void StartenButtonClick();
    void SchliessenButtonClick();
    void sxPostIt1StartThread(const TWebResult &WebResult);
    void sxPostIt1DataProgress(const TWebResult &WebResult, qint64 TotalLen, qint64 Len);
    void sxPostIt1PostComplete(const TWebResult &WebResult);
    void sxPostIt1PostThreadsChange(int ActiveCount, int Total);
    void sxPostIt1Completed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void FormCreate();
    void FormShow();
    void ApplyLanguage();
    void ShowCounters();
    void fitThreadPanels();
    void StartRun();
    void AskCancel();
    int PanelOf(const QString &service) const;
    void SetBarColour(int panel, const QColor &colour);

    StringTable m_st{QStringLiteral("senddata")};
    TStatusbericht *m_projectStatus;
    bool m_started = false;
    bool m_running = false;
    bool m_shown = false;
    int m_successes = 0;
    int m_failures = 0;
    int m_threadSetting = 0;
    std::array<bool, kPanels> m_inUse{};
};

} // namespace vt
