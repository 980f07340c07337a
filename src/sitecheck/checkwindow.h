#pragma once

#include "common/stringtable.h"
#include "sitecheck/engine/checkgrid.h"
#include "sitecheck/engine/linkchecker.h"

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QTableView;
class QToolBar;

namespace vt {

class IniFile;

// What the link checker and the load-time checker windows share: the result
// grid with its colours, find, copy, properties, open in browser, "Broken
// only", check again, the result files and the status bar. The engine's
// workers reach the window only through the engine's signals.
class TCheckWindow : public QWidget
{
    Q_OBJECT
public:
    TCheckWindow(TsxLinkChecker *Engine, const QString &Strings, QWidget *parent);

    TsxLinkChecker *Engine() const { return m_engine; }
    TCheckGrid *Grid() const { return m_grid; }
    QTableView *View() const { return sgReport; }
    QString RootURL() const { return m_rootUrl; }

    // Opens a page in the HTML validator (set by the hub).
    std::function<void(const QString &Url)> OpenInValidator;

    // Searches the cells from the row after the current one (or before it,
    // upwards); false with a message when nothing is found.
    bool FindText(const QString &Text, bool Down, bool MatchCase);
    // Pressed: hides the rows that are not broken; false (released, with a
    // message) when there are none.
    bool SetBrokenOnly(bool On);
    // Result files are read whole; bigger ones are refused, and none that
    // big is written.
    static constexpr qint64 kMaxResultFileBytes = 256LL * 1024 * 1024;
    bool SaveResults(const QString &FileName);
    // Keeps the current rows when the file is damaged or missing.
    bool OpenResults(const QString &FileName);
    int CurrentRow() const;
    void SetCurrentRow(int Row);

    QAction *aFind, *aCopy, *aProps, *aOpenIE, *aValidate, *sbBadOnly, *aRecheck, *aSave, *aOpen, *aReport, *aStop;

    // Writes the engine's settings to the window's section of "check.ini".
    void StoreEngineSettings(const QString &Section);

protected:
    void BeginCheck(const QString &Url);
    // Settings a window's engine has beyond the link checker's.
    virtual void StoreMoreSettings(IniFile &Ini, const QString &Section, const QString &Prefix) {}
    // The report's text for one placeholder of this tool's template.
    virtual QString ReportTag(const QString &Tag);
    virtual void ApplyLanguage();
    // How a click on a heading sorts that column.
    virtual TCheckGrid::SortKind SortKindOf(int Column) const { return TCheckGrid::SortKind::Text; }
    // How rows read from a result file show their records.
    virtual TCheckGrid::TCellText LoadedCellText() const;
    // The rows of a result file are in the grid.
    virtual void ResultsLoaded() {}
    void ShowCount();
    void UpdateRowActions();
    void WriteReport(const QString &ResName);

    StringTable m_st;
    QString m_rootUrl;
    QString m_reportName; // the template of "View report"
    QLabel *m_panels[3];
    QToolBar *m_toolBar;

private:
    void find();
    void copyUrl();
    void showProperties();
    void openInBrowser();
    void recheck();
    void saveResults();
    void openResults();
    void openInValidator(int Row);
    bool isPage(int Row) const;
    QString tooLargeText() const;

    TsxLinkChecker *m_engine;
    TCheckGrid *m_grid;
    QTableView *sgReport;
    TWebFileInfos m_loaded; // rows read from a result file
};

} // namespace vt
