#include "run.h"

#include <unistd.h>

#include <cstdlib>

#include "app_builder.h"
#include "commands.h"
#include "context_thread.h"
#include "fatal.h"
#include "services/autostart/autostart_service.h"
#include "services/dialog/dialog_service.h"
#include "services/fs/fs_service.h"
#include "services/global_shortcut/global_shortcut_service.h"
#include "services/notification/notification_service.h"
#include "services/opener/opener_service.h"
#include "services/page_storage/page_storage_service.h"
#include "services/process/process_service.h"
#include "services/screen_reader/screen_reader_service.h"
#include "services/single_instance/single_instance_service.h"
#include "services/updater/updater_service.h"
#include "settings_state.h"
#include "setup.h"
#include "shortcut_notice.h"
#include "shortcut_status.h"
#include "window_handlers.h"

namespace velnor {

int run(int& argc, char** argv, RunSeams seams) {
    // Chromium refuses to start as root unless its sandbox is off.
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    shell::AppBuilder builder(argc, argv);

    // The host services, in this order, each handed the others it works with.
    builder.add_plugin(shell::init_single_instance_plugin(&on_second_instance));
    auto& fs = builder.add_plugin(shell::init_fs_plugin());
    auto& notifications = builder.add_plugin(shell::init_notification_plugin());
    auto& opener = builder.add_plugin(shell::init_shell_plugin(std::move(seams.url_opener)));
    auto& dialogs =
        builder.add_plugin(shell::init_dialog_plugin(fs.picks(), std::move(seams.dialogs)));
    auto& shortcuts = builder.add_plugin(shell::init_global_shortcut_plugin());
    builder.add_plugin(shell::init_autostart_plugin({QStringLiteral("--autostart")}));
    builder.add_plugin(shell::init_updater_plugin());
    builder.add_plugin(shell::init_process_plugin());
    builder.add_plugin(shell::init_page_storage_plugin());
    builder.add_plugin(shell::init_screen_reader_plugin());
    builder.set_page_ports({&dialogs, &opener});
    const ProgramServices program{shortcuts, notifications};

    // The defaults hold until setup has read the settings files.
    builder.register_app_state(
        std::make_unique<ShortcutConfig>(std::string(DEFAULT_QUICK_NOTE_SHORTCUT)));
    builder.register_app_state(std::make_unique<StartupConfig>(false));
    builder.register_app_state(std::make_unique<ShortcutStatus>());
    builder.register_app_state(std::make_unique<ShortcutNotice>(notifications));

    builder.set_command_handler([program](shell::App& app, const std::string& name,
                                          const QJsonValue& args, const std::string&,
                                          shell::CommandReply& reply) {
        return dispatch_command(app, program, name, args, reply);
    });
    builder.set_setup([program](shell::App& app) { return setup_app(app, program); });

    config::AppContext context = build_context_on_thread(
        [] { return config::build_app_context(assets::embedded_asset_table()); });

    auto app = shell::build_app(std::move(builder), std::move(context));
    if (!app) shell::fatal("error while running Velnor desktop application: " + app.error());
    return shell::run_app(std::move(app).value());
}

}  // namespace velnor
