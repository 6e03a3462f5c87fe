#include "setup.h"

#include <QFile>
#include <chrono>

#include "app.h"
#include "app_page.h"
#include "app_window.h"
#include "fatal.h"
#include "files/leftover_temporaries.h"
#include "quick_note_window.h"
#include "settings_files.h"
#include "settings_state.h"
#include "spelling.h"
#include "start_shortcut.h"
#include "tray_menu.h"
#include "window_handlers.h"
#include "zoom_levels.h"

namespace velnor {
namespace {

shell::AppWindow* require_main_window(shell::App& app) {
    shell::AppWindow* main = get_main_window(app);
    if (!main) shell::fatal("the window \"main\" does not exist at setup");
    return main;
}

}  // namespace

bool starts_hidden(const StartRequest& start) {
    return start.command_line.quick_note || (start.start_minimized && start.command_line.autostart);
}

shell::AppWindow* get_main_window(shell::App& app) { return app.windows().find_window("main"); }

Result<void> setup_app(shell::App& app, const ProgramServices& services,
                       const StartRequest& start) {
    // This start holds the single-instance lock: no other write of the settings is under way.
    const auto settings_folder = settings_file_path(app, kShortcutSetting).parent_path();
    (void)shell::remove_leftover_temporaries(
        QFile::decodeName(settings_folder.c_str()),
        {std::string(kShortcutSetting.file), std::string(kStartMinimizedSetting.file),
         std::string(kZoomSetting.file), std::string(kSpellingSetting.file)},
        std::chrono::system_clock::now() - shell::kLeftoverAge);

    // Before the windows' first pages have parsed anything, so they are marked from the start.
    apply_spelling_at_start(app);
    app.get_app_state<StartupConfig>().set_start_minimized(start.start_minimized);

    const std::string shortcut_text = read_shortcut(settings_file_path(app, kShortcutSetting));
    app.get_app_state<ShortcutConfig>().set_shortcut(shortcut_text);

    register_shortcut_at_start(app, services, shortcut_text);

    app.set_page_zoom(
        zoom_percent_from_text(read_setting(settings_file_path(app, kZoomSetting), kZoomSetting)) /
        100.0);

    if (auto tray = build_tray(app); !tray) return tray;

    shell::AppWindow* main = require_main_window(app);
    main->set_window_event_handler(
        [main](shell::WindowEvent& event) { on_main_window_event(main, event); });

    if (start.command_line.quick_note) {
        open_quick_note_window(app);
        return {};
    }
    // The first quick-note window is made ready once the main page has loaded, so it takes
    // nothing from the start and the first press shows a ready page.
    QObject::connect(
        main->page(), &QWebEnginePage::loadFinished, &app,
        [&app] { prepare_quick_note_window(app); }, Qt::SingleShotConnection);
    return {};
}

}  // namespace velnor
