#include "event_hub.h"

#include <QJsonObject>
#include <algorithm>

#include "bridge/bridge_endpoint.h"

namespace velnor::shell {

uint64_t EventHub::listen(BridgeEndpoint* endpoint, uint64_t document, const std::string& event,
                          int handler) {
    const uint64_t id = next_id_++;
    listeners_.push_back({endpoint, document, event, id, handler});
    return id;
}

void EventHub::unlisten(const std::string& window_label, const std::string& event,
                        uint64_t event_id) {
    std::erase_if(listeners_, [&](const Listener& l) {
        return l.event == event && l.id == event_id && l.endpoint->window_label() == window_label;
    });
}

void EventHub::drop_endpoint(const BridgeEndpoint* endpoint) {
    std::erase_if(listeners_, [&](const Listener& l) { return l.endpoint == endpoint; });
}

void EventHub::deliver(const Listener& listener, const QJsonValue& payload) {
    QJsonObject message{{"event", QString::fromStdString(listener.event)},
                        {"id", static_cast<qint64>(listener.id)},
                        {"handler", listener.handler},
                        {"payload", payload}};
    listener.endpoint->deliver_event(listener.document, message);
}

void EventHub::emit_event(const std::string& name, const QJsonValue& payload) {
    // A listener may unlisten while it is being served: deliver from a copy.
    const auto snapshot = listeners_;
    for (const auto& l : snapshot)
        if (l.event == name) deliver(l, payload);
}

void EventHub::emit_to(const std::string& window_label, const std::string& name,
                       const QJsonValue& payload) {
    const auto snapshot = listeners_;
    for (const auto& l : snapshot)
        if (l.event == name && l.endpoint->window_label() == window_label) deliver(l, payload);
}

}  // namespace velnor::shell
