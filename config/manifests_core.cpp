/*
 * Holds constant tables that describe eight permission manifests and hands them out as one span. A
 * service contributes a list of command names and a list of the permissions in its default set,
 * and a row of the last table ties both to the service's identifier. The lists refer to each other
 * only by spelling: the command `is_checked` appears in a default set as `allow-is-checked`, with
 * hyphens for underscores. The compiler checks none of these names, so a renamed command has to be
 * changed in both lists. The tables are constexpr, so using them depends on no start-up order.
 */
#include "manifests_table.h"

// The manifests of the shell's built-in app, event, image, menu, path, resources and
// tray services, and "core", which only groups the built-in default sets.

namespace velnor::config {
namespace {

// Unlike the other default sets, this one names whole sets with their full prefix, since its
// entries belong to other manifests and not to `core` itself. Seven of the nine have a row in
// kCoreManifests; `core:window` and `core:webview` do not, so that table is no complete list of
// what this set pulls in.
constexpr std::string_view kCoreDefaultSet[] = {
    "core:path:default",      "core:event:default", "core:window:default",
    "core:webview:default",   "core:app:default",   "core:image:default",
    "core:resources:default", "core:menu:default",  "core:tray:default"};

// Sorted by name, like the other command lists here; the default sets keep an order of their own.
constexpr std::string_view kAppCommands[] = {"app_hide",
                                             "app_show",
                                             "bundle_type",
                                             "fetch_data_store_identifiers",
                                             "get_default_icon",
                                             "identifier",
                                             "name",
                                             "register_listener",
                                             "remove_data_store",
                                             "remove_listener",
                                             "set_app_theme",
                                             "set_dock_visibility",
                                             "shell_version",
                                             "supports_multiple_windows",
                                             "version"};
// Holds eight of the fifteen commands. The seven left out are `app_hide`, `app_show`,
// `fetch_data_store_identifiers`, `get_default_icon`, `remove_data_store`, `set_app_theme` and
// `set_dock_visibility`; they need a permission beside this set.
constexpr std::string_view kAppDefaultSet[] = {
    "allow-version",         "allow-name",
    "allow-shell-version",   "allow-identifier",
    "allow-bundle-type",     "allow-register-listener",
    "allow-remove-listener", "allow-supports-multiple-windows"};

constexpr std::string_view kEventCommands[] = {"emit", "emit_to", "listen", "unlisten"};
// Covers all four commands, so the default grants emitting events as well as listening for them.
constexpr std::string_view kEventDefaultSet[] = {"allow-listen", "allow-unlisten", "allow-emit",
                                                 "allow-emit-to"};

constexpr std::string_view kImageCommands[] = {"from_bytes", "from_path", "new", "rgba", "size"};
// Covers all five commands. One added to the list above stays outside the default until its
// `allow-` name is added here too.
constexpr std::string_view kImageDefaultSet[] = {"allow-new", "allow-from-bytes", "allow-from-path",
                                                 "allow-rgba", "allow-size"};

// `set_as_window_menu` and `set_as_windows_menu_for_nsapp` are easy to confuse ("window" against
// "windows"), but they are separate commands, each with its own entry in the default set.
constexpr std::string_view kMenuCommands[] = {"append",
                                              "create_default",
                                              "get",
                                              "insert",
                                              "is_checked",
                                              "is_enabled",
                                              "items",
                                              "new",
                                              "popup",
                                              "prepend",
                                              "remove",
                                              "remove_at",
                                              "set_accelerator",
                                              "set_as_app_menu",
                                              "set_as_help_menu_for_nsapp",
                                              "set_as_window_menu",
                                              "set_as_windows_menu_for_nsapp",
                                              "set_checked",
                                              "set_enabled",
                                              "set_icon",
                                              "set_text",
                                              "text"};
// All 22 commands are here in a different order from the sorted list, so compare the two by name
// and not by position.
constexpr std::string_view kMenuDefaultSet[] = {"allow-new",
                                                "allow-append",
                                                "allow-prepend",
                                                "allow-insert",
                                                "allow-remove",
                                                "allow-remove-at",
                                                "allow-items",
                                                "allow-get",
                                                "allow-popup",
                                                "allow-create-default",
                                                "allow-set-as-app-menu",
                                                "allow-set-as-window-menu",
                                                "allow-text",
                                                "allow-set-text",
                                                "allow-is-enabled",
                                                "allow-set-enabled",
                                                "allow-set-accelerator",
                                                "allow-set-as-windows-menu-for-nsapp",
                                                "allow-set-as-help-menu-for-nsapp",
                                                "allow-is-checked",
                                                "allow-set-checked",
                                                "allow-set-icon"};

constexpr std::string_view kPathCommands[] = {
    "basename", "dirname",   "extname", "is_absolute",
    "join",     "normalize", "resolve", "resolve_directory"};
// Covers all eight commands; `allow-resolve` and `allow-resolve-directory` are two entries for two
// commands.
constexpr std::string_view kPathDefaultSet[] = {
    "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
    "allow-dirname",           "allow-extname", "allow-basename",  "allow-is-absolute"};

constexpr std::string_view kResourcesCommands[] = {"close"};
constexpr std::string_view kResourcesDefaultSet[] = {"allow-close"};

constexpr std::string_view kTrayCommands[] = {"get_by_id",
                                              "new",
                                              "remove_by_id",
                                              "set_icon",
                                              "set_icon_as_template",
                                              "set_icon_with_as_template",
                                              "set_menu",
                                              "set_show_menu_on_left_click",
                                              "set_temp_dir_path",
                                              "set_title",
                                              "set_tooltip",
                                              "set_visible"};
// Covers all twelve commands. `set_icon`, `set_icon_as_template` and `set_icon_with_as_template`
// each have an entry, so taking one out leaves the other two in the default.
constexpr std::string_view kTrayDefaultSet[] = {"allow-new",
                                                "allow-get-by-id",
                                                "allow-remove-by-id",
                                                "allow-set-icon",
                                                "allow-set-menu",
                                                "allow-set-tooltip",
                                                "allow-set-title",
                                                "allow-set-visible",
                                                "allow-set-temp-dir-path",
                                                "allow-set-icon-as-template",
                                                "allow-set-icon-with-as-template",
                                                "allow-set-show-menu-on-left-click"};

// The columns are identifier, commands and default set, filled by position. Both lists are arrays
// of the same kind of text, so the compiler would not notice them swapped. `core` has no commands
// of its own, hence the `{}`.
constexpr ManifestData kCoreManifests[] = {
    {"core", {}, kCoreDefaultSet},
    {"core:app", kAppCommands, kAppDefaultSet},
    {"core:event", kEventCommands, kEventDefaultSet},
    {"core:image", kImageCommands, kImageDefaultSet},
    {"core:menu", kMenuCommands, kMenuDefaultSet},
    {"core:path", kPathCommands, kPathDefaultSet},
    {"core:resources", kResourcesCommands, kResourcesDefaultSet},
    {"core:tray", kTrayCommands, kTrayDefaultSet},
};

}  // namespace

// The span points into an array with static storage: it stays valid for the whole run, and the
// caller has nothing to free.
std::span<const ManifestData> core_manifests() { return kCoreManifests; }

}  // namespace velnor::config
