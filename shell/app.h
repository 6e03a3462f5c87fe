#pragma once

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QWebEngineScript>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app_context.h"
#include "bridge/page_call.h"
#include "event_hub.h"
#include "host_service.h"
#include "page_end/page_scripts.h"
#include "page_ports.h"
#include "state_registry.h"
#include "window_manager.h"

class QWebEngineProfile;

namespace velnor::shell {

// The program's own commands: answers a call it knows and returns true, or returns false
// for a name it does not know.
using CommandHandler = std::function<bool(App&, const std::string& name, const QJsonValue& args,
                                          const std::string& window_label, CommandReply& reply)>;
using SetupStep = std::function<Result<void>(App&)>;

// The running application: context, state, services, windows and events. The context,
// the command authority in it included, never changes once the App exists.
class App : public QObject {
    Q_OBJECT
  public:
    App(config::AppContext context, StateRegistry states,
        std::vector<std::unique_ptr<HostService>> services, CommandHandler command_handler,
        SetupStep setup, QStringList arguments, QWebEngineProfile* profile, PagePorts page_ports);
    ~App() override;

    [[nodiscard]] const config::AppContext& context() const { return context_; }
    template <typename T>
    T& get_app_state() const {
        return states_.get_app_state<T>();
    }
    [[nodiscard]] const StateRegistry& states() const { return states_; }
    // The registered service of type T, or null; a service attached earlier is there already.
    template <typename T>
    T* find_service() const {
        for (const auto& service : services_)
            if (auto* found = dynamic_cast<T*>(service.get())) return found;
        return nullptr;
    }
    WindowManager& windows() { return windows_; }
    EventHub& events() { return events_; }
    [[nodiscard]] QWebEngineProfile* profile() const { return profile_; }
    // What every page of the program's windows is handed.
    [[nodiscard]] const PagePorts& page_ports() const { return page_ports_; }
    [[nodiscard]] const QStringList& arguments() const { return arguments_; }
    [[nodiscard]] const std::string& ipc_invoke_key() const { return ipc_invoke_key_; }

    // The page scripts (the bridge and the services' scripts) of the windows' pages.
    [[nodiscard]] PageScripts& page_scripts() { return *page_scripts_; }

    // The check and dispatch of one call from a page; `reply` runs at most once, and not at
    // all for a call without the run's key.
    void handle_page_call(PageCall call, CommandReply reply);

    // The zoom factor of every window's page, one for all of them: a window made later takes it
    // too.
    [[nodiscard]] double page_zoom() const { return page_zoom_; }
    void set_page_zoom(double factor);

    // The program's setup step, once, when the windows exist.
    Result<void> run_setup();

    // Ends the event loop; the process exits with `code`.
    void exit_app(int code);
    // Ends the event loop and starts the program anew once this instance has let go of
    // its lock, profile and windows.
    void request_restart();
    [[nodiscard]] bool restart_requested() const { return restart_requested_; }

  private:
    const config::AppContext context_;
    StateRegistry states_;
    std::vector<std::unique_ptr<HostService>> services_;
    // The services pages call, by the name in their command keys.
    std::map<std::string, const PageCommandService*, std::less<>> page_command_services_;
    CommandHandler command_handler_;
    SetupStep setup_;
    QStringList arguments_;
    QWebEngineProfile* profile_;
    PagePorts page_ports_;
    WindowManager windows_;
    EventHub events_;
    std::string ipc_invoke_key_;
    bool restart_requested_ = false;
    double page_zoom_ = 1.0;
    std::unique_ptr<PageScripts> page_scripts_;

    [[nodiscard]] QList<QWebEngineScript> make_page_scripts() const;
};

}  // namespace velnor::shell
