/*
 * Describes eleven host services as constant tables of commands, default permissions and, for one
 * of them, extra permissions. Each row of kServiceManifests joins a service's lists to its
 * identifier, and service_manifests returns the rows as a span. A default-set entry is `allow-`
 * and the command's name with hyphens for underscores, as in `save_pdf` and `allow-save-pdf`;
 * nothing in the tables checks that the two agree. A new command therefore goes into its command
 * list, and also into the default set if it is to be granted by default.
 */
#include "manifests_table.h"

// The manifests of the host services the program registers: autostart, dialog,
// global shortcuts, the journal of unsent work, notifications, the page storage's health,
// process, the screen reader's messages, shell opener and updater.

namespace velnor::config {
namespace {

constexpr std::string_view kAutostartCommands[] = {"disable", "enable", "is_enabled"};
constexpr std::string_view kAutostartDefaultSet[] = {"allow-enable", "allow-disable",
                                                     "allow-is-enabled"};

constexpr std::string_view kDialogCommands[] = {"message", "open", "save"};
// `allow-ask` and `allow-confirm` are not listed, but `allow-message` already covers the one
// command both of them rest on.
constexpr std::string_view kDialogDefaultSet[] = {"allow-message", "allow-save", "allow-open"};

// No default set goes with these commands: the row below has `{}` in that column, so each has to
// be granted by a permission of its own.
constexpr std::string_view kGlobalShortcutCommands[] = {"is_registered", "register", "register_all",
                                                        "unregister", "unregister_all"};

constexpr std::string_view kNotificationCommands[] = {"batch",
                                                      "cancel",
                                                      "check_permissions",
                                                      "create_channel",
                                                      "delete_channel",
                                                      "get_active",
                                                      "get_pending",
                                                      "is_permission_granted",
                                                      "list_channels",
                                                      "notify",
                                                      "permission_state",
                                                      "register_action_types",
                                                      "register_listener",
                                                      "remove_active",
                                                      "request_permission",
                                                      "show"};
// Covers all 16 commands in another order than the sorted list, so compare by name.
// `check_permissions`, `permission_state` and `is_permission_granted` are three separate commands
// with an entry each.
constexpr std::string_view kNotificationDefaultSet[] = {"allow-is-permission-granted",
                                                        "allow-request-permission",
                                                        "allow-notify",
                                                        "allow-register-action-types",
                                                        "allow-register-listener",
                                                        "allow-cancel",
                                                        "allow-get-pending",
                                                        "allow-remove-active",
                                                        "allow-get-active",
                                                        "allow-check-permissions",
                                                        "allow-show",
                                                        "allow-batch",
                                                        "allow-list-channels",
                                                        "allow-delete-channel",
                                                        "allow-create-channel",
                                                        "allow-permission-state"};

constexpr std::string_view kJournalCommands[] = {"entries", "write"};
constexpr std::string_view kJournalDefaultSet[] = {"allow-entries", "allow-write"};

constexpr std::string_view kPageStorageCommands[] = {"status"};
constexpr std::string_view kPageStorageDefaultSet[] = {"allow-status"};

constexpr std::string_view kPrintCommands[] = {"print", "save_pdf"};
constexpr std::string_view kPrintDefaultSet[] = {"allow-print", "allow-save-pdf"};

constexpr std::string_view kProcessCommands[] = {"exit", "restart"};
constexpr std::string_view kProcessDefaultSet[] = {"allow-exit", "allow-restart"};

constexpr std::string_view kScreenReaderCommands[] = {"announce"};
constexpr std::string_view kScreenReaderDefaultSet[] = {"allow-announce"};

constexpr std::string_view kShellCommands[] = {"execute", "kill", "open", "spawn", "stdin_write"};
// Grants only `open` out of five commands. `execute`, `kill`, `spawn` and `stdin_write` need their
// own permissions; adding one here would widen everything that relies on the shell default.
constexpr std::string_view kShellDefaultSet[] = {"allow-open"};

constexpr std::string_view kUpdaterCommands[] = {"check", "download", "download_and_install",
                                                 "install"};
// `download_and_install` is a command of its own, so taking out `allow-download` or
// `allow-install` would still leave the combined one granted.
constexpr std::string_view kUpdaterDefaultSet[] = {"allow-check", "allow-download", "allow-install",
                                                   "allow-download-and-install"};

// Shared by the four rows below: in the second column it is what a row allows, in the third what
// it denies. `deny-ask` and `deny-confirm` thus name the same command, and neither can single out
// one kind of message box.
constexpr std::string_view kMessage[] = {"message"};
// Asking and confirming are kinds of message box: these permissions name no command of
// their own.
constexpr PermissionData kDialogPermissions[] = {
    {"allow-ask", kMessage, {}},
    {"allow-confirm", kMessage, {}},
    {"deny-ask", {}, kMessage},
    {"deny-confirm", {}, kMessage},
};

// `dialog` is the only row with a fourth column, its extra permissions. Rows are sorted by
// identifier, and identifiers take hyphens where command names take underscores.
constexpr ManifestData kServiceManifests[] = {
    {"autostart", kAutostartCommands, kAutostartDefaultSet},
    {"dialog", kDialogCommands, kDialogDefaultSet, kDialogPermissions},
    {"global-shortcut", kGlobalShortcutCommands, {}},
    {"journal", kJournalCommands, kJournalDefaultSet},
    {"notification", kNotificationCommands, kNotificationDefaultSet},
    {"page-storage", kPageStorageCommands, kPageStorageDefaultSet},
    {"print", kPrintCommands, kPrintDefaultSet},
    {"process", kProcessCommands, kProcessDefaultSet},
    {"screen-reader", kScreenReaderCommands, kScreenReaderDefaultSet},
    {"shell", kShellCommands, kShellDefaultSet},
    {"updater", kUpdaterCommands, kUpdaterDefaultSet},
};

}  // namespace

// Refers to static data, so the span may be kept for as long as the program runs.
std::span<const ManifestData> service_manifests() { return kServiceManifests; }

}  // namespace velnor::config
