#include "common/net/failuretext.h"

#include "common/stringtable.h"

namespace vt::net {

QString FailureText(const Response &response)
{
    return FailureText(response, LanguageDispatcher::instance().activeLanguage());
}

QString FailureText(const Response &response, int language)
{
    const StringTable table(QStringLiteral("net"));
    const auto text = [&](const char *id) { return table.text(QString::fromLatin1(id), language); };
    switch (response.failure) {
    case Failure::Capped: return text("TooLarge").arg(response.bytesReceived);
    case Failure::None:
        return response.reasonPhrase.isEmpty()
            ? text("Status").arg(response.statusCode)
            : text("StatusReason").arg(QString::number(response.statusCode), response.reasonPhrase);
    case Failure::BadUrl: return text("BadUrl");
    case Failure::Aborted: return text("Aborted");
    case Failure::TimedOut: return text("TimedOut");
    case Failure::Declined:
    case Failure::Sink: return response.errorText;
    case Failure::Network:
    case Failure::Protocol: break;
    }
    switch (response.networkCause) {
    case NetworkCause::HostNotFound: return text("HostNotFound");
    case NetworkCause::Refused: return text("Refused");
    case NetworkCause::Tls: return text("Tls");
    case NetworkCause::Dropped: return text("Dropped");
    case NetworkCause::TooManyRedirects: return text("TooManyRedirects").arg(response.redirects);
    case NetworkCause::Other: break;
    }
    return text("Other").arg(response.errorText);
}

} // namespace vt::net
