/*
 * Describes the file-system service's permissions as constant tables plus one function that writes
 * the repetitive part. The tables give the commands, the default set and the named command groups.
 * add_directory_scopes crosses 25 directory words with three reaches and six pairings, and puts 75
 * scope permissions and 150 sets into the manifest it is given. The two halves meet only through
 * identifiers: a table names `scope-app-index`, and the function spells the same name from its
 * parts. A changed suffix or group name therefore has to be changed on both sides.
 */
#include <QJsonObject>
#include <array>

#include "manifests_table.h"

// The file-system service's manifest: a permission pair per command, permissions for
// groups of commands, scope permissions over the base directories, and the sets that
// pair a command group with a scope.

namespace velnor::config {
namespace {

constexpr std::string_view kFsCommands[] = {"copy_file",
                                            "create",
                                            "exists",
                                            "fstat",
                                            "ftruncate",
                                            "lstat",
                                            "mkdir",
                                            "open",
                                            "read",
                                            "read_dir",
                                            "read_file",
                                            "read_text_file",
                                            "read_text_file_lines",
                                            "read_text_file_lines_next",
                                            "remove",
                                            "rename",
                                            "seek",
                                            "size",
                                            "start_accessing_security_scoped_resource",
                                            "stat",
                                            "stop_accessing_security_scoped_resource",
                                            "truncate",
                                            "unwatch",
                                            "watch",
                                            "write",
                                            "write_file",
                                            "write_text_file"};
constexpr std::string_view kFsDefaultSet[] = {"create-app-specific-dirs",
                                              "read-app-specific-dirs-recursive", "deny-default"};

// Lists in the order the service declares them. Two allow permissions reach further
// than their own command, and two groups name scope permissions like commands.
constexpr std::string_view kAllowReadTextFileLines[] = {"read_text_file_lines",
                                                        "read_text_file_lines_next"};
// Granting `allow-write-file` also grants the `open` and `write` commands.
constexpr std::string_view kAllowWriteFile[] = {"write_file", "open", "write"};
// `scope-app-index` must keep the spelling that add_directory_scopes builds from "scope-", "app"
// and "-index".
constexpr std::string_view kCreateAppSpecificDirs[] = {"mkdir", "scope-app-index"};
// The eleven commands of kReadFiles plus `read_dir`, `watch` and `unwatch`. `size` is not among
// them; of the groups here only `read-meta` carries it.
constexpr std::string_view kReadAll[] = {"read_dir",
                                         "read_file",
                                         "read",
                                         "open",
                                         "read_text_file",
                                         "read_text_file_lines",
                                         "read_text_file_lines_next",
                                         "seek",
                                         "stat",
                                         "lstat",
                                         "fstat",
                                         "exists",
                                         "watch",
                                         "unwatch"};
// Leaves out `open`, `read`, `seek` and the three stat commands that `read-files` has, so using
// those in the app folders takes a further permission.
constexpr std::string_view kReadAppSpecificDirsRecursive[] = {"read_dir",
                                                              "read_file",
                                                              "read_text_file",
                                                              "read_text_file_lines",
                                                              "read_text_file_lines_next",
                                                              "exists",
                                                              "scope-app-recursive"};
constexpr std::string_view kReadDirs[] = {"read_dir", "stat", "lstat", "fstat", "exists"};
constexpr std::string_view kReadFiles[] = {"read_file",
                                           "read",
                                           "open",
                                           "read_text_file",
                                           "read_text_file_lines",
                                           "read_text_file_lines_next",
                                           "seek",
                                           "stat",
                                           "lstat",
                                           "fstat",
                                           "exists"};
constexpr std::string_view kReadMeta[] = {"read_dir", "stat", "lstat", "fstat", "exists", "size"};
// The commands of kWriteFiles plus `mkdir`. `open` is in neither; among the permissions listed
// below it comes with `read-all`, `read-files` and `allow-write-file`.
constexpr std::string_view kWriteAll[] = {"mkdir",      "create",         "copy_file", "remove",
                                          "rename",     "truncate",       "ftruncate", "write",
                                          "write_file", "write_text_file"};
constexpr std::string_view kWriteFiles[] = {"create", "copy_file",  "remove",
                                            "rename", "truncate",   "ftruncate",
                                            "write",  "write_file", "write_text_file"};
constexpr std::string_view kDenyDefault[] = {"deny-webview-data-linux",
                                             "deny-webview-data-windows"};

// The columns are the identifier, what is allowed and what is denied. The third is empty in every
// row.
constexpr PermissionData kFsPermissions[] = {
    {"allow-read-text-file-lines", kAllowReadTextFileLines, {}},
    {"allow-write-file", kAllowWriteFile, {}},
    {"create-app-specific-dirs", kCreateAppSpecificDirs, {}},
    {"read-all", kReadAll, {}},
    {"read-app-specific-dirs-recursive", kReadAppSpecificDirsRecursive, {}},
    {"read-dirs", kReadDirs, {}},
    {"read-files", kReadFiles, {}},
    {"read-meta", kReadMeta, {}},
    {"write-all", kWriteAll, {}},
    {"write-files", kWriteFiles, {}},
    // Permissions that carry nothing but their names; the last two deny nothing on any
    // platform and are only grouped by `deny-default`.
    {"scope", {}, {}},
    {"deny-webview-data-linux", {}, {}},
    {"deny-webview-data-windows", {}, {}},
};

constexpr GroupData kFsSets[] = {{"deny-default", kDenyDefault}};

// The directory words of the scope permissions; each but `app` names the variable "$" and
// the word in capitals.
constexpr std::string_view kDirectoryWords[] = {
    "app",     "appcache", "appconfig", "appdata", "applocaldata", "applog",   "audio",
    "cache",   "config",   "data",      "desktop", "document",     "download", "exe",
    "font",    "home",     "localdata", "log",     "picture",      "public",   "resource",
    "runtime", "temp",     "template",  "video"};
// `app` stands for the five folders of the application's own data, in this order.
constexpr std::string_view kAppFolders[] = {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE",
                                            "$APPLOG"};

// The three reaches of a scope: the folder itself, with its entries, or with everything
// below it.
struct ScopeReach {
    std::string_view suffix;  // of the identifier "scope-<dir>"
    std::string_view below;   // appended to each folder after the folder itself
};
constexpr ScopeReach kScopeReaches[] = {{"-index", ""}, {"", "/*"}, {"-recursive", "/**"}};

// Each directory set pairs a command group with one scope of the directory.
struct DirectorySet {
    std::string_view suffix;  // of the identifier "allow-<dir>"
    // Holds the identifier of a row in kFsPermissions, not the name of a single command.
    std::string_view commands;
    // Must be one of the suffixes in kScopeReaches, or the set would name a scope permission that
    // add_directory_scopes never creates.
    std::string_view scope_suffix;
};
// For `home`, "-read" gives `allow-home-read` with the members `read-all` and `scope-home`. The
// "-meta" row uses "-index" where "-read" and "-write" use the plain scope, so `allow-home-meta`
// reaches the folder itself but not its entries.
constexpr DirectorySet kDirectorySets[] = {
    {"-meta", "read-meta", "-index"}, {"-meta-recursive", "read-meta", "-recursive"},
    {"-read", "read-all", ""},        {"-read-recursive", "read-all", "-recursive"},
    {"-write", "write-all", ""},      {"-write-recursive", "write-all", "-recursive"},
};

std::vector<std::string> folders_of(std::string_view word) {
    // `app` has to be caught first, or it would become the single variable "$APP". The two
    // pointers select the vector's iterator-range constructor, which builds one string from each
    // view.
    if (word == "app") return {std::begin(kAppFolders), std::end(kAppFolders)};
    std::string variable = "$";
    // Shifts each letter by the distance between the two cases, so "appdata" becomes "$APPDATA".
    // Words must be lowercase ASCII letters only: a hyphen, 45, would come out as the control
    // character 13.
    for (const char c : word) variable += static_cast<char>(c - 'a' + 'A');
    return {variable};
}

QJsonValue path_value(const std::string& path) {
    QJsonObject value;
    value.insert("path", QString::fromStdString(path));
    return value;
}

// Works out a word's folders once and uses them for its three scopes. For `app` that makes five
// paths with "-index" and ten with either other reach; any other word gives one and two.
void add_directory_scopes(PermissionManifest& manifest) {
    for (const std::string_view word : kDirectoryWords) {
        const std::vector<std::string> folders = folders_of(word);
        for (const ScopeReach& reach : kScopeReaches) {
            PermissionEntry entry;
            entry.identifier = "scope-" + std::string(word) + std::string(reach.suffix);
            std::vector<QJsonValue> paths;
            for (const std::string& folder : folders) {
                paths.push_back(path_value(folder));
                // An empty `below` must add nothing, or the index scope would list each folder
                // twice.
                if (!reach.below.empty())
                    paths.push_back(path_value(folder + std::string(reach.below)));
            }
            entry.scope_allow = std::move(paths);
            // The key is copied before the entry is moved, so the map key and the identifier
            // inside the entry both keep the name.
            std::string key = entry.identifier;
            manifest.permissions.emplace(std::move(key), std::move(entry));
        }
        for (const DirectorySet& set : kDirectorySets) {
            PermissionGroup group;
            group.identifier = "allow-" + std::string(word) + std::string(set.suffix);
            // Members are stored as names and not looked up here, so a misspelt one passes through
            // this function unnoticed.
            group.members = {std::string(set.commands),
                             "scope-" + std::string(word) + std::string(set.scope_suffix)};
            std::string key = group.identifier;
            manifest.sets.emplace(std::move(key), std::move(group));
        }
    }
}

// The last two columns are the extra sets and the function that adds the directory scopes. Only
// its address is stored, so the table stays constant and the scopes appear once the function is
// called with a manifest.
constexpr ManifestData kFsManifests[] = {
    {"fs", kFsCommands, kFsDefaultSet, kFsPermissions, kFsSets, &add_directory_scopes},
};

}  // namespace

std::span<const ManifestData> fs_manifests() { return kFsManifests; }

}  // namespace velnor::config
