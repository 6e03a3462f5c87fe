#pragma once

#include "result.h"
#include "tray/tray.h"

namespace velnor {

// The notification-area icon with "New Note", "Show Velnor", "Sync Now" and "Exit".
Result<void> build_tray(shell::App& app);

void on_tray_icon_click(shell::App& app, const shell::TrayPointerEvent& event);
void on_tray_menu_event(shell::App& app, const shell::TrayMenuEvent& event);
shell::TrayIconBuilder& tray_tooltip_step(shell::TrayIconBuilder& builder);

}  // namespace velnor
