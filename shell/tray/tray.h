#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "default_icon.h"
#include "result.h"

class QSystemTrayIcon;
class QMenu;

namespace velnor::shell {

class App;

struct MenuEntry {
    std::string id;  // empty for a separator
    std::string label;
    bool enabled = true;
    bool separator = false;
};

struct Menu {
    std::vector<MenuEntry> entries;
};

MenuEntry new_menu_item(std::string id, std::string label, bool enabled);
MenuEntry new_separator_item();
Menu new_menu(std::vector<MenuEntry> entries);

// A copy of the configuration's default window icon, or nothing.
std::optional<config::RawImage> get_default_icon(const App& app);

enum class TrayPointerKind { Click, DoubleClick, Enter, Move, Leave };
enum class MouseButton { Left, Right, Middle };
enum class MouseButtonState { Down, Up };

struct TrayPointerEvent {
    TrayPointerKind kind = TrayPointerKind::Click;
    MouseButton button = MouseButton::Left;
    MouseButtonState button_state = MouseButtonState::Up;
};

struct TrayMenuEvent {
    std::string id;
};

// Builds the notification-area icon. The icon appears as soon as a tray host runs, also
// when none runs yet at start.
class TrayIconBuilder {
  public:
    TrayIconBuilder& icon(config::RawImage image);
    TrayIconBuilder& menu(Menu menu);
    TrayIconBuilder& show_menu_on_left_click(bool on);
    TrayIconBuilder& tooltip(std::string text);
    TrayIconBuilder& on_menu_event(std::function<void(App&, const TrayMenuEvent&)> handler);
    TrayIconBuilder& on_tray_icon_event(std::function<void(App&, const TrayPointerEvent&)> handler);
    Result<QSystemTrayIcon*> build(App& app);

  private:
    std::optional<config::RawImage> icon_;
    Menu menu_;
    bool left_click_opens_menu_ = true;
    std::string tooltip_;
    std::function<void(App&, const TrayMenuEvent&)> on_menu_;
    std::function<void(App&, const TrayPointerEvent&)> on_icon_;
};

}  // namespace velnor::shell
