#include "run.h"

#include "app_builder.h"
#include "context_thread.h"

namespace velnor {

int run(int& argc, char** argv) {
    shell::AppBuilder builder(argc, argv);

    config::AppContext context = build_context_on_thread([] {
        return config::build_app_context(assets::embedded_asset_table());
    });

    auto app = shell::build_app(std::move(builder), std::move(context));
    if (!app) shell::fatal("error while running Velnor desktop application: " + app.error());
    return shell::run_app(std::move(app).value());
}

}  // namespace velnor
