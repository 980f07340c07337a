#include "common/net/failuretext.h"

#include "common/stringtable.h"

namespace vt::net {

QString FailureText(const Response &response)
{
    const StringTable st(QStringLiteral("net"));
    switch (response.failure) {
    case Failure::None:
    case Failure::Capped:
        return response.reasonPhrase.isEmpty()
            ? st.text(QStringLiteral("Status")).arg(response.statusCode)
            : st.text(QStringLiteral("StatusReason")).arg(QString::number(response.statusCode), response.reasonPhrase);
    case Failure::BadUrl: return st.text(QStringLiteral("BadUrl"));
    case Failure::Aborted: return st.text(QStringLiteral("Aborted"));
    case Failure::TimedOut: return st.text(QStringLiteral("TimedOut"));
    case Failure::Declined:
    case Failure::Sink: return response.errorText;
    case Failure::Network: break;
    }
    switch (response.networkCause) {
    case NetworkCause::HostNotFound: return st.text(QStringLiteral("HostNotFound"));
    case NetworkCause::Refused: return st.text(QStringLiteral("Refused"));
    case NetworkCause::Tls: return st.text(QStringLiteral("Tls"));
    case NetworkCause::Dropped: return st.text(QStringLiteral("Dropped"));
    case NetworkCause::Other: break;
    }
    return st.text(QStringLiteral("Other")).arg(response.errorText);
}

} // namespace vt::net
