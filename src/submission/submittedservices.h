#pragma once

#include <QDateTime>

namespace vt {

class TStatusbericht;
class tdatenmodul;

// Whether a status entry's code is a submission that went through: 0 a
// manual one, 1..399 an automatic one the service accepted.
bool WasSubmitted(int code);

// Sets the last-submission date of every service that an entry of the status
// list says was submitted to now, finding the service by its number. An
// entry whose service is no longer in the table shows the error "Non-critical
// error! Error no. 399501" (once per entry); the others are still dated.
// Entries of failed submissions change nothing. Returns the number of
// services dated.
int MarkSubmittedServices(tdatenmodul &module, const TStatusbericht &status, const QDateTime &now);

} // namespace vt
