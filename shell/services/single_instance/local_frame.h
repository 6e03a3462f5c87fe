#pragma once

#include <QByteArray>
#include <QLocalSocket>
#include <optional>

namespace velnor::shell {

// Messages on the local socket carry a 4-byte big-endian length first: one read is not
// one message.
QByteArray frame_message(const QByteArray& payload);

// Takes one whole message off the front of `buffer`, or nothing while it is incomplete.
std::optional<QByteArray> take_frame(QByteArray& buffer);

// Blocking read of one message, for the second start (it has no event loop).
std::optional<QByteArray> read_frame_blocking(QLocalSocket& socket, int timeout_ms);

}  // namespace velnor::shell
