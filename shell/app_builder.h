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

    // A service of the same name added earlier is dropped first.
    void add_plugin(std::unique_ptr<HostService> service);
    template <typename T>
    void register_app_state(std::unique_ptr<T> state) {
        states_.register_app_state<T>(std::move(state));
    }
    void set_command_handler(CommandHandler handler) { command_handler_ = std::move(handler); }
    void set_setup(SetupStep setup) { setup_ = std::move(setup); }
    // In place of the system's opener (a test build's recording one).
    void set_url_opener(std::unique_ptr<UrlOpener> opener) { url_opener_ = std::move(opener); }

  private:
    friend Result<std::unique_ptr<App>> build_app(AppBuilder builder, config::AppContext context);

    int& argc_;
    char** argv_;
    std::vector<std::unique_ptr<HostService>> services_;
    StateRegistry states_;
    CommandHandler command_handler_;
    SetupStep setup_;
    std::unique_ptr<UrlOpener> url_opener_;
};

// Runs the services' pre-GUI step (a second start ends here), then makes the GUI
// application, the web profile and the App.
Result<std::unique_ptr<App>> build_app(AppBuilder builder, config::AppContext context);

// Creates the configured windows once the loop is ready, runs setup, then the loop until
// the program exits; gives the exit code.
int run_app(std::unique_ptr<App> app);

}  // namespace velnor::shell
