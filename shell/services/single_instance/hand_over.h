#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velnor::shell {

// What a second start hands to the running instance.
struct HandOver {
    QStringList args;
    QString cwd;
};

[[nodiscard]] QByteArray encode_hand_over(const HandOver& hand_over);

// The message of another process: anything that is not such an object, or members of other
// types, read as empty.
[[nodiscard]] HandOver decode_hand_over(const QByteArray& message);

}  // namespace velnor::shell
