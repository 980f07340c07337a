#pragma once

#include <QStringList>

#include "submission/engine/submissionjobs.h"

namespace vt {

class tdatenmodul;
class TStatusbericht;
struct ServiceRecord;

// A service can take an automatic submission when it is free, not marked for
// manual submission only, and has an action, a method and status 0.
bool IsUsableService(const ServiceRecord &service);

// The usable ticked services of the whole table (whatever the list shows),
// each with its category options and form fields, in Nr order. Every free
// service that is not marked for manual submission only but is unusable gets
// marked so; a ticked one also gets the entry "Not available! (database
// error)" with code -1 in Status. An unopened database shows an internal
// error and gives an empty list.
TEnginesArray BuildEngineList(tdatenmodul &Datenmodul, TStatusbericht &Status);

// The same for the multiple submissions, over the services that allow
// automatic submission: OnlyTicked keeps the ticked services only (the
// user's filter set aside), otherwise the list's current flags hold;
// SearchEnginesOnly keeps the search engines, otherwise all three kinds.
// List mode and flags are restored afterwards. Skipped, when given, gets the
// names of the listed services left out (they charge for a submission, take
// manual submission only or lack what a request needs).
TEnginesArray BuildMultiEngineList(tdatenmodul &Datenmodul, bool OnlyTicked, bool SearchEnginesOnly,
                                   TStatusbericht &Status, QStringList *Skipped = nullptr);

// Applies the selection file FileName (the ticks of the table change) and
// builds the ticked services of all kinds. A missing or invalid file is
// reported and gives an empty list.
TEnginesArray BuildMultiEngineListFromFile(tdatenmodul &Datenmodul, const QString &FileName, TStatusbericht &Status,
                                           QStringList *Skipped = nullptr);

} // namespace vt
