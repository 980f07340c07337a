#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace vt {

class TStatusbericht;

// A submission counts as failed when its code is 400 or more or below 0
// (-1: time-out or unusable service); 0 is a manual submission, 1..399 an
// automatic one that the service accepted.
bool SubmissionSucceeded(int code);

// The five views of the status list.
enum class StatusView {
    Statuscode,                      // grouped by code
    Standard,                        // every row
    Erfolg,                          // grouped by success
    Nur_Erfolgreiche_Anmeldungen,    // only successful submissions
    Nur_fehlgeschlagene_Anmeldungen, // only failed submissions
};
inline constexpr int kStatusViewCount = 5;

struct StatusRow {
    bool success = false;
    QString successText; // the localised "Yes" or "No"
    QString service;
    QDateTime date;
    int code = 0;
    QString message;
    QString replyPath;
};

struct StatusGroup {
    QString title; // empty for the views without grouping
    QList<StatusRow> rows;
};

// The rows of the status entries as a view shows them, in the order of the
// list; grouped views order their groups by code, or failures before
// successes. Filters decide by the code, never by the displayed text.
QList<StatusGroup> BuildStatusView(const TStatusbericht &report, StatusView view, const QString &yes,
                                   const QString &no);

// The columns a view shows, as field numbers 0 success, 1 service, 2 date,
// 3 code, 4 message.
QList<int> StatusViewColumns(StatusView view);

} // namespace vt
