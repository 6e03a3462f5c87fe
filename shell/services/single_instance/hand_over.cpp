#include "hand_over.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velnor::shell {

QByteArray encode_hand_over(const HandOver& hand_over) {
    const QJsonObject message{{"args", QJsonArray::fromStringList(hand_over.args)},
                              {"cwd", hand_over.cwd}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

HandOver decode_hand_over(const QByteArray& message) {
    const QJsonObject object = QJsonDocument::fromJson(message).object();
    HandOver hand_over;
    for (const auto& arg : object.value("args").toArray()) hand_over.args << arg.toString();
    hand_over.cwd = object.value("cwd").toString();
    return hand_over;
}

}  // namespace velnor::shell
