#pragma once

#include <QJsonValue>
#include <cstdint>
#include <string>
#include <vector>

namespace velnor::shell {

class BridgeEndpoint;

// Page listeners by event name; an event reaches every listening page of every window.
// A listener belongs to the document that made it and is never served to another.
class EventHub {
  public:
    uint64_t listen(BridgeEndpoint* endpoint, uint64_t document, const std::string& event,
                    int handler);
    // Removes the listener only when it belongs to a page of that window.
    void unlisten(const std::string& window_label, const std::string& event, uint64_t event_id);
    // Drops every listener of a page (it loaded a new document or went away).
    void drop_endpoint(const BridgeEndpoint* endpoint);
    // Sends to every listener of `name`; a null payload arrives as null.
    void emit_event(const std::string& name, const QJsonValue& payload);
    // Only to the listeners in the window with that label.
    void emit_to(const std::string& window_label, const std::string& name,
                 const QJsonValue& payload);

  private:
    struct Listener {
        BridgeEndpoint* endpoint;
        uint64_t document;
        std::string event;
        uint64_t id;
        int handler;
    };
    void deliver(const Listener& listener, const QJsonValue& payload);

    std::vector<Listener> listeners_;
    uint64_t next_id_ = 1;
};

}  // namespace velnor::shell
