#include "builtin_services.h"

#include <QJsonObject>
#include <QTimer>

#include "app.h"
#include "app_page.h"
#include "app_window.h"
#include "bridge/bridge_endpoint.h"
#include "call_args.h"

namespace velnor::shell {
namespace {

// The event a call names: a text that is not empty.
Result<std::string> event_name(const CallArgs& args) {
    auto event = args.text("event");
    if (!event) return Error{event.error()};
    if (event->isEmpty()) return args.missing("event");
    return event->toStdString();
}

class AppInfoService : public PageCommandService {
  public:
    AppInfoService() {
        add_command("version", [](App& app, const ServiceCall&, CommandReply reply) {
            reply(QJsonValue(
                QString::fromStdString(app.context().package_identity.version.to_string())));
        });
        add_command("name", [](App& app, const ServiceCall&, CommandReply reply) {
            reply(QJsonValue(QString::fromStdString(app.context().package_identity.name)));
        });
        add_command("identifier", [](App& app, const ServiceCall&, CommandReply reply) {
            reply(QJsonValue(QString::fromStdString(app.context().configuration.identifier)));
        });
        add_command("shell_version", [](App&, const ServiceCall&, CommandReply reply) {
            reply(QJsonValue(QString::fromLatin1(qVersion())));
        });
    }
    std::string name() const override { return "app"; }
};

class EventService : public PageCommandService {
  public:
    EventService() {
        add_command("listen", [](App& app, const ServiceCall& call, CommandReply reply) {
            const CallArgs args = call.arguments();
            auto event = event_name(args);
            if (!event) return reply(Error{event.error()});
            auto handler = args.integer("handler");
            if (!handler) return reply(Error{handler.error()});
            auto* endpoint = find_endpoint(app, call.window_label);
            if (!endpoint) return reply(Error{"no page for window " + call.window_label});
            reply(QJsonValue(static_cast<qint64>(
                app.events().listen(endpoint, call.document, *event, *handler))));
        });
        add_command("unlisten", [](App& app, const ServiceCall& call, CommandReply reply) {
            const CallArgs args = call.arguments();
            auto event = event_name(args);
            if (!event) return reply(Error{event.error()});
            auto event_id = args.integer("eventId");
            if (!event_id) return reply(Error{event_id.error()});
            app.events().unlisten(call.window_label, *event, static_cast<uint64_t>(*event_id));
            reply(QJsonValue());
        });
        add_command("emit", [](App& app, const ServiceCall& call, CommandReply reply) {
            const CallArgs args = call.arguments();
            auto event = event_name(args);
            if (!event) return reply(Error{event.error()});
            app.events().emit_event(*event, args.value("payload"));
            reply(QJsonValue());
        });
        add_command("emit_to", [](App& app, const ServiceCall& call, CommandReply reply) {
            const CallArgs args = call.arguments();
            auto event = event_name(args);
            if (!event) return reply(Error{event.error()});
            const QJsonValue target = args.value("target");
            const QString label =
                target.isObject() ? target.toObject().value("label").toString() : target.toString();
            app.events().emit_to(label.toStdString(), *event, args.value("payload"));
            reply(QJsonValue());
        });
    }
    std::string name() const override { return "event"; }

  private:
    static BridgeEndpoint* find_endpoint(App& app, const std::string& label) {
        AppWindow* window = app.windows().find_window(label);
        return window ? window->page()->findChild<BridgeEndpoint*>() : nullptr;
    }
};

// Window commands act on the calling window only.
class WindowService : public PageCommandService {
  public:
    WindowService() {
        add_command("close", [](App& app, const ServiceCall& call, CommandReply reply) {
            act_later(app, call.window_label, [](AppWindow* w) { w->close(); });
            reply(QJsonValue());
        });
        add_command("destroy", [](App& app, const ServiceCall& call, CommandReply reply) {
            // A page names the window it means to destroy; only its own may go.
            const QString label = call.arguments().value("label").toString();
            if (!label.isEmpty() && label.toStdString() != call.window_label)
                return reply(Error{"a page may only destroy its own window, not \"" +
                                   label.toStdString() + "\""});
            // Destroying skips the close handler: the window goes whatever it would say.
            act_later(app, call.window_label, [](AppWindow* w) { w->deleteLater(); });
            reply(QJsonValue());
        });
        add_command("is_visible", [](App& app, const ServiceCall& call, CommandReply reply) {
            AppWindow* w = app.windows().find_window(call.window_label);
            reply(QJsonValue(w && w->isVisible()));
        });
        add_command("title", [](App& app, const ServiceCall& call, CommandReply reply) {
            AppWindow* w = app.windows().find_window(call.window_label);
            reply(QJsonValue(w ? w->windowTitle() : QString()));
        });
    }
    std::string name() const override { return "window"; }

  private:
    // The answer reaches the page before its window goes.
    template <typename F>
    static void act_later(App& app, const std::string& label, F action) {
        QTimer::singleShot(0, &app, [&app, label, action] {
            if (AppWindow* w = app.windows().find_window(label)) action(w);
        });
    }
};

}  // namespace

std::vector<std::unique_ptr<HostService>> builtin_services() {
    std::vector<std::unique_ptr<HostService>> services;
    services.push_back(std::make_unique<AppInfoService>());
    services.push_back(std::make_unique<EventService>());
    services.push_back(std::make_unique<WindowService>());
    return services;
}

}  // namespace velnor::shell
