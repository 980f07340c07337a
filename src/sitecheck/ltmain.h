#pragma once

#include "sitecheck/checkwindow.h"
#include "sitecheck/toolentry.h"

#include <vector>

class QComboBox;
class QHeaderView;
class QStandardItemModel;

namespace vt {

class TFileList;

// The Load Time Checker tool: for each page of the site, its URL and
// embedded objects with the time each needs at each connection speed, and
// the column totals in a bar under the grid.
class TfrmLoadTime : public TCheckWindow
{
    Q_OBJECT
public:
    explicit TfrmLoadTime(QWidget *parent = nullptr);

    TsxLoadTimeChecker *LoadTimeEngine() const;
    // Checks every page of the list with its embedded objects, one after the
    // other; false when OnProgress stopped it.
    bool CheckPages(const QStringList &Pages, const TToolProgressEvent &OnProgress);
    int PageCount() const { return int(m_pages.size()); }
    void ShowPage(int Index);
    // "<h1>...</h1>" and the filled "LTREPORT" template of every page.
    bool ReportToStrings(QStringList &List);
    // The text of the totals bar's section of a speed column (from 0).
    QString TotalText(int SpeedIndex) const;

    QComboBox *cbURLs;

protected:
    void ApplyLanguage() override;
    QString ReportTag(const QString &Tag) override;
    TCheckGrid::TCellText LoadedCellText() const override;
    void ResultsLoaded() override;
    void StoreMoreSettings(IniFile &Ini, const QString &Section, const QString &Prefix) override;
    // Sizes as whole numbers, times by their number, the rest as text.
    TCheckGrid::SortKind SortKindOf(int Column) const override
    {
        return Column == 3 ? TCheckGrid::SortKind::Integer
            : Column >= 5  ? TCheckGrid::SortKind::LeadingNumber
                           : TCheckGrid::SortKind::Text;
    }

private:
    void updateTotals();
    struct Page {
        QString Url;
        std::vector<TWebFileInfo *> Rows;
    };
    std::vector<Page> m_pages;
    QHeaderView *hcBottom;
    QStandardItemModel *m_totals;
};

void LoadTimeEntry(const QString &Root, TFileList *FileList, const TToolStartEvent &OnStart,
                   const TToolProgressEvent &OnProgress, const TToolEndEvent &OnEnd, QWidget *ReportParent);
bool LTReportToStrings(QStringList &List);
TfrmLoadTime *LoadTimeWindow();

} // namespace vt
