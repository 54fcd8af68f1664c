// The delivery watch where the system offers none yet: nothing is known beyond what the socket
// library reports, so a connection's data counts as sent once the system accepted it.

#include "transfer/tcpdelivery.h"

TcpDelivery::TcpDelivery(qintptr) {}

TcpDelivery::~TcpDelivery() = default;

std::optional<qint64> TcpDelivery::unacknowledged() const
{
    return std::nullopt;
}

TcpDelivery::End TcpDelivery::finishSending(qint64, const std::function<bool()> &)
{
    return End::Unknown;
}

void TcpDelivery::resetOnClose() {}

void TcpDelivery::dropReceived() {}

void TcpDelivery::release() {}
