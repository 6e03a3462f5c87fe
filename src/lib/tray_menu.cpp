#include "tray_menu.h"

#include <string_view>

#include "app.h"
#include "fatal.h"
#include "quick_note_window.h"
#include "window_handlers.h"

namespace velnor {
namespace {

void sync_now(shell::App& app) { app.events().emit_event("tray-sync", QJsonValue::Null); }
void exit_program(shell::App& app) { app.exit_app(0); }

// The tray menu, in order: each item's id, label and what choosing it does. An entry
// without an id is a separator.
struct TrayMenuItem {
    std::string_view id;
    std::string_view label;
    void (*action)(shell::App&);
};

constexpr TrayMenuItem kTrayMenu[] = {
    {"new_note", "New Note", &open_quick_note_window},
    {{}, {}, nullptr},
    {"show", "Show Velnor", &show_main_window},
    {"sync", "Sync Now", &sync_now},
    {"exit", "Exit", &exit_program},
};

}  // namespace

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
    for (const TrayMenuItem& item : kTrayMenu)
        if (!item.id.empty() && item.id == event.id) return item.action(app);
}

Result<void> build_tray(shell::App& app) {
    std::vector<shell::MenuEntry> entries;
    for (const TrayMenuItem& item : kTrayMenu)
        entries.push_back(item.id.empty() ? shell::new_separator_item()
                                          : shell::new_menu_item(std::string(item.id),
                                                                 std::string(item.label), true));

    auto icon = shell::get_default_icon(app);
    if (!icon) shell::fatal("failed to load tray icon");

    shell::TrayIconBuilder builder;
    builder.icon(*icon).menu(shell::new_menu(std::move(entries))).show_menu_on_left_click(false);
    tray_tooltip_step(builder)
        .on_menu_event(&on_tray_menu_event)
        .on_tray_icon_event(&on_tray_icon_click);
    auto tray = builder.build(app);
    if (!tray) return Error{tray.error()};
    return {};  // the icon belongs to the application from here on
}

}  // namespace velnor
