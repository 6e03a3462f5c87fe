#pragma once

#include <memory>
#include <vector>

#include "app.h"

class QApplication;

namespace velnor::shell {

// Collects services, state, the command handler and the setup step before the
// application exists.
class AppBuilder {
  public:
    AppBuilder(int& argc, char** argv);

    // Appends a service; one of the same name added earlier is dropped first, so a
    // collaborator handed the earlier one would be left with nothing (the program's names
    // differ). Gives the service, to hand to those that work with it.
    template <typename Service>
    Service& add_plugin(std::unique_ptr<Service> service) {
        Service& added = *service;
        std::erase_if(services_, [&](const auto& s) { return s->name() == added.name(); });
        services_.push_back(std::move(service));
        return added;
    }
    template <typename T>
    void register_app_state(std::unique_ptr<T> state) {
        states_.register_app_state<T>(std::move(state));
    }
    void set_command_handler(CommandHandler handler) { command_handler_ = std::move(handler); }
    void set_setup(SetupStep setup) { setup_ = std::move(setup); }
    void set_page_ports(PagePorts ports) { page_ports_ = ports; }

  private:
    friend Result<std::unique_ptr<App>> build_app(AppBuilder builder, config::AppContext context);

    int& argc_;
    char** argv_;
    std::vector<std::unique_ptr<HostService>> services_;
    StateRegistry states_;
    CommandHandler command_handler_;
    SetupStep setup_;
    PagePorts page_ports_;
};

// The process's arguments as the program path and texts, before Qt takes its own from them.
[[nodiscard]] QStringList raw_arguments(int argc, char** argv);

// Runs the services' pre-GUI step (a second start ends here), then makes the GUI
// application, the web profile and the App.
Result<std::unique_ptr<App>> build_app(AppBuilder builder, config::AppContext context);

// Creates the configured windows once the loop is ready, runs setup, then the loop until
// the program exits; gives the exit code.
int run_app(std::unique_ptr<App> app);

}  // namespace velnor::shell
