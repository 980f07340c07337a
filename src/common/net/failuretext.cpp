/*
 * Turns the outcome recorded in a Response into one text of the "net" string table. The kind of
 * failure decides first; protocol and network failures then go on to their more specific cause,
 * with a general text when the cause is Other. The form without a language looks up the active one
 * and hands over to the form that takes it.
 */
#include "common/net/failuretext.h"

#include "common/stringtable.h"

namespace vt::net {

QString FailureText(const Response &response)
{
    return FailureText(response, LanguageDispatcher::instance().activeLanguage());
}

namespace {

template<typename Text>
QString protocolText(const Response &response, const Text &text)
{
    switch (response.protocolCause) {
    case ProtocolCause::NotHttp: return text("NotHttp");
    case ProtocolCause::InvalidHttp: return text("InvalidHttp");
    case ProtocolCause::HeaderLineTooLong: return text("HeaderLineTooLong");
    // failureDetail holds the start of the offending line here, and the byte limit for
    // HeadersTooLong.
    case ProtocolCause::NoStatusLine: return text("NoStatusLine").arg(response.failureDetail);
    case ProtocolCause::HeadersTooLong: return text("HeadersTooLong").arg(response.failureDetail);
    case ProtocolCause::Other: break;
    }
    return text("InvalidHttp");
}

} // namespace

QString FailureText(const Response &response, int language)
{
    const StringTable table(QStringLiteral("net"));
    const auto text = [&](const char *id) { return table.text(QString::fromLatin1(id), language); };
    switch (response.failure) {
    case Failure::Capped: return text("TooLarge").arg(response.bytesReceived);
    case Failure::None:
        // Both values go into one arg() call, so a "%1" inside the server's phrase is not taken
        // for a placeholder.
        return response.reasonPhrase.isEmpty()
            ? text("Status").arg(response.statusCode)
            : text("StatusReason").arg(QString::number(response.statusCode), response.reasonPhrase);
    case Failure::BadUrl: return text("BadUrl");
    case Failure::Aborted: return text("Aborted");
    case Failure::TimedOut: return text("TimedOut");
    case Failure::Declined: return text("Declined");
    case Failure::Sink: return text("NotStored").arg(response.failureDetail);
    case Failure::Protocol: return protocolText(response, text);
    case Failure::Network: break;
    }
    // Failure::Network leaves the first switch without a text, because its cause says more.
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
