/*
 * Expands a compact list of command keys and grant counts into the table that calls from pages are
 * looked up in. Each row yields as many separately built grants as its count says, and all of them
 * carry the same window patterns and the local origin. The first pattern that does not compile
 * ends the build, so a caller gets either the whole table or an error. The finished table owns
 * copies of its keys and sorts them itself, so the order of the rows has no effect on a lookup.
 */
#include "allowed_commands.h"

namespace velnor::config {
namespace {

// Most of these granted keys have no handler: a page's call of one passes the check and is
// answered "Command <name> not found". Only the commands the services add (their
// add_command tables) do anything. Grouped by the manifest whose permissions each key
// corresponds to.
constexpr AllowedCommandData kAllowedCommands[] = {
    // core:app
    {"plugin:app|bundle_type", 1},
    {"plugin:app|identifier", 1},
    {"plugin:app|name", 1},
    {"plugin:app|register_listener", 1},
    {"plugin:app|remove_listener", 1},
    {"plugin:app|shell_version", 1},
    {"plugin:app|supports_multiple_windows", 1},
    {"plugin:app|version", 1},
    // autostart
    {"plugin:autostart|disable", 1},
    {"plugin:autostart|enable", 1},
    {"plugin:autostart|is_enabled", 1},
    // dialog
    {"plugin:dialog|message", 1},
    {"plugin:dialog|open", 2},
    {"plugin:dialog|save", 2},
    // core:event
    {"plugin:event|emit", 2},
    {"plugin:event|emit_to", 2},
    {"plugin:event|listen", 1},
    {"plugin:event|unlisten", 1},
    // fs
    {"plugin:fs|exists", 1},
    {"plugin:fs|mkdir", 1},
    {"plugin:fs|open", 1},
    {"plugin:fs|read", 1},
    {"plugin:fs|read_dir", 1},
    {"plugin:fs|read_file", 1},
    {"plugin:fs|read_text_file", 1},
    {"plugin:fs|read_text_file_lines", 1},
    {"plugin:fs|read_text_file_lines_next", 1},
    {"plugin:fs|scope-app-index", 1},
    {"plugin:fs|scope-app-recursive", 1},
    {"plugin:fs|write", 2},
    {"plugin:fs|write_file", 1},
    {"plugin:fs|write_text_file", 1},
    // global-shortcut
    {"plugin:global-shortcut|is_registered", 1},
    {"plugin:global-shortcut|register", 1},
    {"plugin:global-shortcut|unregister", 1},
    {"plugin:global-shortcut|unregister_all", 1},
    // core:image
    {"plugin:image|from_bytes", 1},
    {"plugin:image|from_path", 1},
    {"plugin:image|new", 1},
    {"plugin:image|rgba", 1},
    {"plugin:image|size", 1},
    // core:menu
    {"plugin:menu|append", 1},
    {"plugin:menu|create_default", 1},
    {"plugin:menu|get", 1},
    {"plugin:menu|insert", 1},
    {"plugin:menu|is_checked", 1},
    {"plugin:menu|is_enabled", 1},
    {"plugin:menu|items", 1},
    {"plugin:menu|new", 1},
    {"plugin:menu|popup", 1},
    {"plugin:menu|prepend", 1},
    {"plugin:menu|remove", 1},
    {"plugin:menu|remove_at", 1},
    {"plugin:menu|set_accelerator", 1},
    {"plugin:menu|set_as_app_menu", 1},
    {"plugin:menu|set_as_help_menu_for_nsapp", 1},
    {"plugin:menu|set_as_window_menu", 1},
    {"plugin:menu|set_as_windows_menu_for_nsapp", 1},
    {"plugin:menu|set_checked", 1},
    {"plugin:menu|set_enabled", 1},
    {"plugin:menu|set_icon", 1},
    {"plugin:menu|set_text", 1},
    {"plugin:menu|text", 1},
    // notification
    {"plugin:notification|batch", 1},
    {"plugin:notification|cancel", 1},
    {"plugin:notification|check_permissions", 1},
    {"plugin:notification|create_channel", 1},
    {"plugin:notification|delete_channel", 1},
    {"plugin:notification|get_active", 1},
    {"plugin:notification|get_pending", 1},
    {"plugin:notification|is_permission_granted", 2},
    {"plugin:notification|list_channels", 1},
    {"plugin:notification|notify", 2},
    {"plugin:notification|permission_state", 1},
    {"plugin:notification|register_action_types", 1},
    {"plugin:notification|register_listener", 1},
    {"plugin:notification|remove_active", 1},
    {"plugin:notification|request_permission", 2},
    {"plugin:notification|show", 1},
    // journal
    {"plugin:journal|entries", 1},
    {"plugin:journal|write", 1},
    // page-storage
    {"plugin:page-storage|status", 1},
    // screen-reader
    {"plugin:screen-reader|announce", 1},
    // core:path
    {"plugin:path|basename", 1},
    {"plugin:path|dirname", 1},
    {"plugin:path|extname", 1},
    {"plugin:path|is_absolute", 1},
    {"plugin:path|join", 1},
    {"plugin:path|normalize", 1},
    {"plugin:path|resolve", 1},
    {"plugin:path|resolve_directory", 1},
    // print
    {"plugin:print|print", 1},
    {"plugin:print|save_pdf", 1},
    // process
    {"plugin:process|exit", 2},
    {"plugin:process|restart", 2},
    // core:resources
    {"plugin:resources|close", 1},
    // screen-reader
    {"plugin:screen-reader|announce", 1},
    // shell
    {"plugin:shell|open", 2},
    // core:tray
    {"plugin:tray|get_by_id", 1},
    {"plugin:tray|new", 1},
    {"plugin:tray|remove_by_id", 1},
    {"plugin:tray|set_icon", 1},
    {"plugin:tray|set_icon_as_template", 1},
    {"plugin:tray|set_icon_with_as_template", 1},
    {"plugin:tray|set_menu", 1},
    {"plugin:tray|set_show_menu_on_left_click", 1},
    {"plugin:tray|set_temp_dir_path", 1},
    {"plugin:tray|set_title", 1},
    {"plugin:tray|set_tooltip", 1},
    {"plugin:tray|set_visible", 1},
    // updater
    {"plugin:updater|check", 2},
    {"plugin:updater|download", 1},
    {"plugin:updater|download_and_install", 2},
    {"plugin:updater|install", 1},
    // core:webview
    {"plugin:webview|get_all_webviews", 1},
    {"plugin:webview|internal_toggle_devtools", 1},
    {"plugin:webview|webview_close", 1},
    {"plugin:webview|webview_position", 1},
    {"plugin:webview|webview_size", 1},
    // core:window
    {"plugin:window|activity_name", 1},
    {"plugin:window|available_monitors", 1},
    {"plugin:window|close", 1},
    {"plugin:window|current_monitor", 1},
    {"plugin:window|cursor_position", 1},
    {"plugin:window|destroy", 1},
    {"plugin:window|get_all_windows", 1},
    {"plugin:window|inner_position", 1},
    {"plugin:window|inner_size", 1},
    {"plugin:window|internal_toggle_maximize", 1},
    {"plugin:window|is_always_on_top", 1},
    {"plugin:window|is_closable", 1},
    {"plugin:window|is_decorated", 1},
    {"plugin:window|is_enabled", 1},
    {"plugin:window|is_focused", 1},
    {"plugin:window|is_fullscreen", 1},
    {"plugin:window|is_maximizable", 1},
    {"plugin:window|is_maximized", 1},
    {"plugin:window|is_minimizable", 1},
    {"plugin:window|is_minimized", 1},
    {"plugin:window|is_resizable", 1},
    {"plugin:window|is_visible", 1},
    {"plugin:window|monitor_from_point", 1},
    {"plugin:window|outer_position", 1},
    {"plugin:window|outer_size", 1},
    {"plugin:window|primary_monitor", 1},
    {"plugin:window|scale_factor", 1},
    {"plugin:window|scene_identifier", 1},
    {"plugin:window|theme", 1},
    {"plugin:window|title", 1},
};

// Builds one grant that names its callers by window alone. The web-view list, the scope id and the
// remote address pattern keep their empty defaults, so find_grants can match such a grant only
// through the window label, and nothing in it points to a command scope.
Result<CommandGrant> make_grant() {
    CommandGrant grant;
    // Patterns are appended in the order of kGrantedWindows, "main" and then "quick-note". A label
    // added to that array opens every key in the table to the new window, since no row can choose
    // its windows.
    for (const std::string_view label : kGrantedWindows) {
        auto pattern = compile_label_pattern(label);
        // The label goes into the message because the same text travels up unchanged through
        // build_allowed_command_table and build_capabilities, where nothing else would tell which
        // label was at fault.
        if (!pattern)
            return Error{"window-label pattern \"" + std::string(label) + "\": " + pattern.error()};
        grant.windows.push_back(std::move(pattern).value());
    }
    // This is also the member's default, but the value matters: a grant with a remote context and
    // no remote_url_pattern would hold for no call at all, because holds_for_origin requires that
    // pattern for remote calls.
    grant.context = OriginKind::Local;
    return grant;
}

}  // namespace

// The span views a constant array with static storage, so it and the keys in it stay valid while
// the program runs. It shows the rows as written, before they are expanded: a key with two grants
// is one element here, with the number 2 in it.
std::span<const AllowedCommandData> allowed_command_data() { return kAllowedCommands; }

// Goes through the rows once and compiles the window patterns anew for every grant. A row with the
// count 1, such as "plugin:app|name", ends as a list of one grant, and "plugin:dialog|open" with
// the count 2 as a list of two equal ones, each with both window patterns. For a call from a
// fitting window find_grants then returns one or two copies.
Result<AllowedCommandTable> build_allowed_command_table() {
    AllowedCommandTable table;
    for (const AllowedCommandData& row : kAllowedCommands) {
        // Starts empty for each row. A count of 0 would leave the key in the table with an empty
        // list, which find_grants answers like an unknown key.
        std::vector<CommandGrant> grants;
        // Each grant compiles its own patterns: nothing is shared between grants.
        for (int i = 0; i < row.grants; ++i) {
            auto grant = make_grant();
            // Returning here drops the rows built so far, so a partly filled table never reaches
            // the caller.
            if (!grant) return Error{grant.error()};
            grants.push_back(std::move(grant).value());
        }
        // When a key is listed more than once, the last row replaces the earlier list and the
        // counts do not add up: "plugin:screen-reader|announce" stands in two rows with the count
        // 1 and ends with one grant. The key is copied because the map owns its strings, while the
        // row holds only a view.
        table.insert_or_assign(std::string(row.key), std::move(grants));
    }
    return table;
}

}  // namespace velnor::config
