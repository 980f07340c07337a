#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QPrinter;

namespace vt {

// What a report view hands to printing: its columns and its rows in groups.
struct TReportPrintData {
    struct Group {
        QString title;          // empty for a view without groups
        bool collapsed = false; // printed as its title line only
        QList<QStringList> rows;
    };
    QString title;
    QStringList headers;
    QList<int> widths; // screen pixels, scaled to the page
    QList<Group> groups;
};

// A list view with named views, as the print dialog sees it.
class IReportView
{
public:
    virtual ~IReportView() = default;
    virtual QStringList ViewTitles() const = 0;
    virtual int CurrentViewIndex() const = 0;
    virtual bool ViewHasGroups(int view) const = 0;
    // Whether the view lets the user select several rows.
    virtual bool MultipleSelection() const = 0;
    // grouping: 1 every group expanded, 2 every group collapsed, 0 as the
    // view shows them. selectedOnly: only the rows selected in the view.
    virtual TReportPrintData PrintData(int view, int grouping, bool selectedOnly) const = 0;
};

// Prints data on printer, page after page in font. After each page onPage
// gets the page number and returns true to stop there. Returns the number of
// pages printed, -1 when the printer could not be started.
int PrintReportView(QPrinter &printer, const TReportPrintData &data, const QFont &font,
                    const std::function<bool(int page)> &onPage, const QString &pageFooter);

} // namespace vt
