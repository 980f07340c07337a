#pragma once

#include "common/net/http.h"

namespace vt::net {

// Why a request brought no usable reply, in the interface language: the
// connection refused, the host not found, a time-out, a TLS error, a reply
// longer than the request's cap, ... For a reply with an error status it is
// the status and the server's reason.
QString FailureText(const Response &response);
// The same in the given language (1..3), for workers that took the language
// with their settings.
QString FailureText(const Response &response, int language);

} // namespace vt::net
