#include "run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app_builder.h"
#include "command_line.h"
#include "commands.h"
#include "context_thread.h"
#include "fatal.h"
#include "input_method/seatless_wayland.h"
#include "services/autostart/autostart_service.h"
#include "services/dialog/dialog_service.h"
#include "services/fs/fs_service.h"
#include "services/global_shortcut/desktop_shortcut_service.h"
#include "services/global_shortcut/global_shortcut_service.h"
#include "services/journal/journal_service.h"
#include "services/notification/notification_service.h"
#include "services/opener/opener_service.h"
#include "services/page_storage/page_storage_service.h"
#include "services/print/print_service.h"
#include "services/process/process_service.h"
#include "services/screen_reader/screen_reader_service.h"
#include "services/single_instance/single_instance_service.h"
#include "services/updater/updater_service.h"
#include "settings_files.h"
#include "settings_state.h"
#include "settings_writes.h"
#include "setup.h"
#include "shortcut_notice.h"
#include "shortcut_status.h"
#include "spelling.h"
#include "window_handlers.h"

namespace velnor {
namespace {

// Answers --help, --version and an unknown option of the program's own; gives the exit code
// when the start ends here, before it touches a running instance or opens a window.
std::optional<int> answer_without_starting(const CommandLine& command_line) {
    switch (command_line.action) {
        case StartAction::PrintHelp:
            std::fputs(usage_text().c_str(), stdout);
            return 0;
        case StartAction::PrintVersion:
            std::printf("%s %s\n", config::kProductName, config::kVersion);
            return 0;
        case StartAction::Refuse:
            std::fprintf(stderr, "%s\n", refusal_text(command_line).c_str());
            return 2;
        case StartAction::Run:
            break;
    }
    return std::nullopt;
}

void make_main_hidden(config::AppContext& context) {
    for (config::WindowSettings& window : context.configuration.app.window_list)
        if (window.label == "main") window.visible = false;
}

}  // namespace

int run(int& argc, char** argv, RunSeams seams) {
    const CommandLine command_line = parse_command_line(shell::raw_arguments(argc, argv));
    if (auto code = answer_without_starting(command_line)) return *code;

    // Chromium refuses to start as root unless its sandbox is off.
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    shell::avoid_input_method_without_seat();
    // Outlives the application: the settings writes still under way reach the disk first.
    SettingsWrites settings_writes;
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
    auto& desktop_shortcuts = builder.add_plugin(shell::init_desktop_shortcut_plugin());
    builder.add_plugin(shell::init_print_plugin(fs));
    builder.add_plugin(shell::init_journal_plugin());
    builder.add_plugin(shell::init_screen_reader_plugin());
    builder.set_page_ports({&dialogs, &opener});
    const ProgramServices program{shortcuts, notifications, settings_writes, desktop_shortcuts,
                                  shell::session_shortcut_road()};

    // The defaults hold until setup has read the settings files.
    builder.register_app_state(
        std::make_unique<ShortcutConfig>(std::string(DEFAULT_QUICK_NOTE_SHORTCUT)));
    builder.register_app_state(std::make_unique<StartupConfig>(false));
    builder.register_app_state(std::make_unique<ShortcutStatus>());
    builder.register_app_state(std::make_unique<ShortcutNotice>(notifications));
    builder.register_app_state(make_spelling_config());

    builder.set_command_handler([program](shell::App& app, const std::string& name,
                                          const QJsonValue& args, const std::string&,
                                          shell::CommandReply& reply) {
        return dispatch_command(app, program, name, args, reply);
    });
    config::AppContext context = build_context_on_thread(
        [] { return config::build_app_context(assets::embedded_asset_table()); });

    const StartRequest start{
        command_line, read_start_minimized(settings_file_path(context.configuration.identifier,
                                                              kStartMinimizedSetting))};
    if (starts_hidden(start)) make_main_hidden(context);
    builder.set_setup([program, start](shell::App& app) { return setup_app(app, program, start); });

    auto app = shell::build_app(std::move(builder), std::move(context));
    if (!app) shell::fatal("error while running Velnor desktop application: " + app.error());
    return shell::run_app(std::move(app).value());
}

}  // namespace velnor
