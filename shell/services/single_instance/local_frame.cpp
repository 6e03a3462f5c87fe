#include "local_frame.h"

#include <QDeadlineTimer>
#include <QtEndian>

namespace velnor::shell {

namespace {
constexpr qsizetype kMaxFrame = 1 << 20;
}

QByteArray frame_message(const QByteArray& payload) {
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(payload.size()), out.data());
    return out + payload;
}

std::optional<QByteArray> take_frame(QByteArray& buffer) {
    if (buffer.size() < 4) return std::nullopt;
    const auto length = static_cast<qsizetype>(qFromBigEndian<quint32>(buffer.constData()));
    if (length > kMaxFrame) {
        buffer.clear();  // not one of ours; drop it
        return std::nullopt;
    }
    if (buffer.size() < 4 + length) return std::nullopt;
    QByteArray payload = buffer.mid(4, length);
    buffer.remove(0, 4 + length);
    return payload;
}

std::optional<QByteArray> read_frame_blocking(QLocalSocket& socket, int timeout_ms) {
    QByteArray buffer;
    QDeadlineTimer deadline(timeout_ms);
    while (!deadline.hasExpired()) {
        if (auto frame = take_frame(buffer)) return frame;
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
        buffer += socket.readAll();
    }
    return take_frame(buffer);
}

}  // namespace velnor::shell
