#pragma once

#include <QDateTime>

namespace vt {

class TStatusbericht;
class tdatenmodul;

// Sets the last-submission date of every service that an entry of the status
// list says was submitted to now, finding the service by its number, all in
// one transaction. Entries whose service is no longer in the table are
// counted and named in one error message; the others are still dated.
// Entries of failed submissions change nothing. Returns the number of
// services dated.
int MarkSubmittedServices(tdatenmodul &module, const TStatusbericht &status, const QDateTime &now);

} // namespace vt
