#pragma once

#include <QByteArrayView>
#include <QDateTime>

namespace vt::net {

// A date of an HTTP header (Last-Modified, Date, Expires) in any of the three
// forms servers send: "Sun, 06 Nov 1994 08:49:37 GMT", the obsolete
// "Sunday, 06-Nov-94 08:49:37 GMT" and asctime's "Sun Nov  6 08:49:37 1994".
// The result is in UTC; an invalid QDateTime when the text is none of them.
QDateTime ParseHttpDate(QByteArrayView Text);

} // namespace vt::net
