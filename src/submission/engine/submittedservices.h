#pragma once

#include <QDateTime>

namespace vt {

class TStatusbericht;
class tdatenmodul;

// Sets the last-submission date of every service that an entry of the status
// list says was submitted to now, finding the service by its number. An
// entry whose service is no longer in the table shows the error "Non-critical
// error! Error no. 399501" (once per entry); the others are still dated.
// Entries of failed submissions change nothing. Returns the number of
// services dated.
int MarkSubmittedServices(tdatenmodul &module, const TStatusbericht &status, const QDateTime &now);

} // namespace vt
