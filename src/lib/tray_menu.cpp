#include "tray_menu.h"

#include "app.h"
#include "fatal.h"
#include "quick_note_window.h"
#include "window_handlers.h"

namespace velnor {

shell::TrayIconBuilder& tray_tooltip_step(shell::TrayIconBuilder& builder) {
    return builder.tooltip("Velnor");
}

void on_tray_icon_click(shell::App& app, const shell::TrayPointerEvent& event) {
    if (event.kind != shell::TrayPointerKind::Click || event.button != shell::MouseButton::Left ||
        event.button_state != shell::MouseButtonState::Up)
        return;
    show_main_window(app);
}

void on_tray_menu_event(shell::App& app, const shell::TrayMenuEvent& event) {
    if (event.id == "new_note") {
        open_quick_note_window(app);
    } else if (event.id == "show") {
        show_main_window(app);
    } else if (event.id == "sync") {
        app.events().emit_event("tray-sync", QJsonValue::Null);
    } else if (event.id == "exit") {
        app.exit_app(0);
    }
}

Result<void> build_tray(shell::App& app) {
    std::vector<shell::MenuEntry> entries;
    for (auto item :
         {shell::new_menu_item(app, "new_note", "New Note", true), shell::new_separator_item(app),
          shell::new_menu_item(app, "show", "Show Velnor", true),
          shell::new_menu_item(app, "sync", "Sync Now", true),
          shell::new_menu_item(app, "exit", "Exit", true)}) {
        if (!item) return Error{item.error()};
        entries.push_back(std::move(item).value());
    }
    auto menu = shell::new_menu(app, std::move(entries));
    if (!menu) return Error{menu.error()};

    auto icon = shell::get_default_icon(app);
    if (!icon) shell::fatal("failed to load tray icon");

    shell::TrayIconBuilder builder;
    builder.icon(*icon).menu(std::move(menu).value()).show_menu_on_left_click(false);
    tray_tooltip_step(builder)
        .on_menu_event(&on_tray_menu_event)
        .on_tray_icon_event(&on_tray_icon_click);
    auto tray = builder.build(app);
    if (!tray) return Error{tray.error()};
    return {};  // the icon belongs to the application from here on
}

}  // namespace velnor
