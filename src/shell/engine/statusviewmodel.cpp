/*
 * Turns the entries of a status report into rows, filters them by the chosen view and sorts them
 * into titled groups. Success is worked out once per entry from its code, and filtering and
 * grouping then use that flag or the code itself. The column list is answered separately for the
 * same view.
 */
#include "shell/engine/statusviewmodel.h"

#include "data/projectdata.h"

#include <map>

namespace vt {

bool SubmissionSucceeded(int code)
{
    return code >= 0 && code < 400;
}

QList<int> StatusViewColumns(StatusView view)
{
    if (view == StatusView::Statuscode)
        return {3, 0, 1, 2, 4};
    return {0, 1, 2, 3, 4};
}

QList<StatusGroup> BuildStatusView(const TStatusbericht &report, StatusView view, const QString &yes,
                                   const QString &no)
{
    QList<StatusRow> rows;
    for (int i = 0; i < report.Count(); ++i) {
        const TStatusberichtItem &item = report.GetItem(i);
        StatusRow row;
        row.code = item.Details.Fehlercode;
        row.success = SubmissionSucceeded(row.code);
        row.successText = row.success ? yes : no;
        row.service = item.Suchdienst;
        row.date = item.Date;
        row.message = item.Details.Fehlermeldung;
        row.replyPath = item.Details.PfadAntwortSeite;
        if (view == StatusView::Nur_Erfolgreiche_Anmeldungen && !row.success)
            continue;
        if (view == StatusView::Nur_fehlgeschlagene_Anmeldungen && row.success)
            continue;
        rows << row;
    }

    if (view == StatusView::Statuscode) {
        // The map keeps its keys sorted, so codes 404, -1 and 0 come out as -1, 0, 404, while the
        // rows within a group keep the report's order.
        std::map<int, StatusGroup> groups;
        for (const StatusRow &row : rows) {
            StatusGroup &g = groups[row.code];
            g.title = QString::number(row.code);
            g.rows << row;
        }
        QList<StatusGroup> out;
        for (auto &[code, group] : groups)
            out << group;
        return out;
    }
    if (view == StatusView::Erfolg) {
        StatusGroup failed{no, {}}, succeeded{yes, {}};
        for (const StatusRow &row : rows)
            (row.success ? succeeded : failed).rows << row;
        QList<StatusGroup> out;
        for (const StatusGroup &g : {failed, succeeded})
            if (!g.rows.isEmpty())
                out << g;
        return out;
    }
    // A view without grouping gives one untitled group even when no row is left, whereas the
    // grouped views then give an empty list.
    return {StatusGroup{QString(), rows}};
}

} // namespace vt
