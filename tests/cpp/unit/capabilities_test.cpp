/*
 * Checks the built-in command permission tables and the lookup that decides which grants a call
 * finds. Most tests read one shared authority, built on first use, and compare it with literal
 * counts, names and orders written here. The manifest tests come first, then the allowed-command
 * table is tied back to them by expanding default sets into command names, and last the grant
 * lookup is run with matching and near-miss keys, labels and origins. Two lookup tests build
 * authorities of their own, one without manifests and one with hand-made grants and denials. Since
 * the shared authority is const and never rebuilt, the tests can run in any order.
 */
#include "capabilities.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "allowed_commands.h"
#include "file_system_scope.h"
#include "manifests_table.h"

using namespace velnor::config;

namespace {

// Hands out one authority for the whole run, so references and pointers taken into it by the tests
// stay valid. Tests must treat it as read-only.
const CommandAuthority& authority() {
    // The lambda runs once, inside whichever test asks first, and a build failure is reported
    // against that test. Later tests then see the empty fallback and fail on their own counts or
    // lookups.
    static const CommandAuthority built = [] {
        auto result = build_capabilities();
        // The message is chosen by a second ok() test so that error() is read only when there is
        // an error.
        EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
        return result.ok() ? std::move(result).value() : CommandAuthority{};
    }();
    return built;
}

// Refers into the static authority, so iterators from two separate calls belong to the same map
// and may be compared, as collect_allowed does with find and end.
const ManifestMap& manifests() { return authority().manifests; }

// The manifest a key's service belongs to: built-in services carry "core:" in front.
std::string manifest_key_of_service(std::string_view service) {
    // For "app" this gives "core:app", which exists and is returned; for "fs" it gives "core:fs",
    // which does not, so "fs" comes back. An unknown service also comes back unchanged, so a
    // caller has to check that the result names a manifest.
    const std::string builtin = "core:" + std::string(service);
    return manifests().contains(builtin) ? builtin : std::string(service);
}

// The two halves of a command key, held as owned strings so that they outlive the view they were
// cut from.
struct KeyParts {
    std::string service;
    std::string command;
};

// Turns "plugin:fs|write" into service "fs" and command "write". The cut is at the first bar, so a
// further bar would stay in the command. The prefix check does not stop the function, so the key
// must hold at least the seven characters removed next.
KeyParts split_key(std::string_view key) {
    EXPECT_TRUE(key.starts_with("plugin:")) << key;
    key.remove_prefix(7);
    const size_t bar = key.find('|');
    return {std::string(key.substr(0, bar)), std::string(key.substr(bar + 1))};
}

// The commands a member of a group allows, following sets and full names.
void collect_allowed(const std::string& manifest_key, std::string_view member,
                     std::set<std::string>& out) {
    // Results go through an out parameter because ASSERT macros need a function returning void. A
    // failed ASSERT ends only the current call; the callers up the recursion carry on with their
    // next member.
    const PermissionName name = split_permission_name(member);
    // A member without a colon belongs to the manifest whose group is being followed; one such as
    // "core:path:default" switches to the manifest it names, and that key is passed down so nested
    // short names resolve there.
    const std::string key =
        name.manifest_key.empty() ? manifest_key : std::string(name.manifest_key);
    const auto manifest = manifests().find(key);
    ASSERT_NE(manifest, manifests().end()) << member;
    const std::string identifier(name.identifier);
    // The default set sits in its own field and not among the named sets, so it needs a branch of
    // its own before the set lookup. The recursion has no guard against cycles: groups must not
    // lead back to themselves.
    if (identifier == "default") {
        for (const auto& m : manifest->second.default_set->members) collect_allowed(key, m, out);
    } else if (auto set = manifest->second.sets.find(identifier);
               set != manifest->second.sets.end()) {
        for (const auto& m : set->second.members) collect_allowed(key, m, out);
    } else {
        // What is neither the default nor a set has to be a single permission, where the recursion
        // ends. Only its allowed list is taken, so deny permissions reached through a group, such
        // as those in "deny-default", add nothing.
        const auto entry = manifest->second.permissions.find(identifier);
        ASSERT_NE(entry, manifest->second.permissions.end()) << key << " " << member;
        // Allowed lists can also hold scope names, and these are gathered like commands:
        // "create-app-specific-dirs" adds both "mkdir" and "scope-app-index".
        out.insert(entry->second.commands_allowed.begin(), entry->second.commands_allowed.end());
    }
}

// Starts the expansion from the default set and merges commands reached by more than one member.
// The key must name a manifest that has a default set, since at() throws otherwise.
std::set<std::string> default_set_commands(const std::string& manifest_key) {
    std::set<std::string> commands;
    for (const auto& m : manifests().at(manifest_key).default_set->members)
        collect_allowed(manifest_key, m, commands);
    // For "fs" the two permission members give 2 and 7 names and "deny-default" gives none, which
    // makes the 9 that a later test expects.
    return commands;
}

TEST(PermissionManifests, HoldTheTwentyManifestsWithTheirCounts) {
    // The commands column counts distinct names, not permissions. Where each command has one allow
    // and one deny entry it is half the permissions, as in 30 and 15; "dialog" has 10 and 3
    // because ask and confirm both stand for "message".
    struct Row {
        const char* key;
        size_t permissions, commands, sets, default_members;
    };
    // Rows are matched to manifests by position, so a new one must go in at its byte-order place
    // and not at the end.
    const std::vector<Row> rows = {
        {"autostart", 6, 3, 0, 3},       {"core", 0, 0, 0, 9},
        {"core:app", 30, 15, 0, 8},      {"core:event", 8, 4, 0, 4},
        {"core:image", 10, 5, 0, 5},     {"core:menu", 44, 22, 0, 22},
        {"core:path", 16, 8, 0, 8},      {"core:resources", 2, 1, 0, 1},
        {"core:tray", 24, 12, 0, 12},    {"core:webview", 36, 18, 0, 4},
        {"core:window", 156, 78, 0, 28}, {"dialog", 10, 3, 0, 3},
        {"fs", 140, 27, 151, 3},         {"global-shortcut", 10, 5, 0, 0},
        {"journal", 4, 2, 0, 2},         {"notification", 32, 16, 0, 16},
        {"page-storage", 2, 1, 0, 1},    {"print", 4, 2, 0, 2},
        {"process", 4, 2, 0, 2},         {"screen-reader", 2, 1, 0, 1},
        {"shell", 10, 5, 0, 1},          {"updater", 8, 4, 0, 4},
    };
    // Has to stop the test on a mismatch, because the loop indexes the rows without a bounds
    // check.
    ASSERT_EQ(manifests().size(), rows.size());
    size_t i = 0, permissions = 0, sets = 0, members = 0, fs_names = 0, scope_values = 0;
    for (const auto& [key, manifest] : manifests()) {
        const Row& row = rows[i++];
        SCOPED_TRACE(key);
        EXPECT_EQ(key, row.key);  // byte order: "core" before "core:app", "updater" last
        EXPECT_EQ(manifest.permissions.size(), row.permissions);
        EXPECT_EQ(manifest.sets.size(), row.sets);
        ASSERT_TRUE(manifest.default_set.has_value());
        EXPECT_EQ(manifest.default_set->identifier, "default");
        EXPECT_TRUE(manifest.default_set->description.empty());
        EXPECT_EQ(manifest.default_set->members.size(), row.default_members);
        // A set called "default" in the map would never be reached, since collect_allowed tests
        // that name before it looks at the named sets.
        EXPECT_FALSE(manifest.sets.contains("default"));

        // Names in command lists that are the manifest's own permissions are scopes.
        std::set<std::string> commands;
        for (const auto& [identifier, entry] : manifest.permissions) {
            SCOPED_TRACE(identifier);
            EXPECT_EQ(entry.identifier, identifier);
            EXPECT_FALSE(entry.description.has_value());
            EXPECT_FALSE(entry.scope_deny.has_value());
            EXPECT_FALSE(entry.platforms.has_value());
            // Permission identifiers use hyphens and commands underscores, so a command such as
            // "read_dir" cannot be taken for a permission when the scope names are filtered out
            // below.
            EXPECT_EQ(identifier.find('_'), std::string::npos);
            // An entry either allows or denies, never both; one with both lists empty is accepted,
            // which covers the pure scope entries.
            EXPECT_TRUE(entry.commands_allowed.empty() || entry.commands_denied.empty());
            // Both lists are walked so that a command named only by a deny entry still counts,
            // while the set keeps an allow and deny pair from counting twice.
            for (const auto* list : {&entry.commands_allowed, &entry.commands_denied})
                for (const auto& c : *list)
                    if (!manifest.permissions.contains(c)) commands.insert(c);
            // Adds raw list lengths, with repeats and scope names included, so it notices a name
            // added to or dropped from an entry even where the distinct command count stays the
            // same.
            if (key == "fs")
                fs_names += entry.commands_allowed.size() + entry.commands_denied.size();
            // The prefix check includes the hyphen, so the entry called plain "scope" must not
            // carry values of its own.
            if (entry.scope_allow) {
                EXPECT_EQ(key, "fs");
                EXPECT_TRUE(identifier.starts_with("scope-"));
                scope_values += entry.scope_allow->size();
            }
        }
        EXPECT_EQ(commands.size(), row.commands);
        for (const auto& [identifier, group] : manifest.sets) {
            EXPECT_EQ(group.identifier, identifier);
            EXPECT_TRUE(group.description.empty());
        }
        permissions += manifest.permissions.size();
        sets += manifest.sets.size();
        members += manifest.default_set->members.size();
    }
    // The first three totals are the sums of the table's columns, with all 151 sets coming from
    // "fs". The last two have no column, so they are the only guard here on list lengths and scope
    // values.
    EXPECT_EQ(permissions, 558u);
    EXPECT_EQ(sets, 151u);
    EXPECT_EQ(members, 139u);
    EXPECT_EQ(fs_names, 121u);
    EXPECT_EQ(scope_values, 145u);
}

TEST(PermissionManifests, EveryGroupMemberNamesAPermissionOrSetThatExists) {
    size_t full_names = 0;
    for (const auto& [key, manifest] : manifests()) {
        // The default set is put in front of the named sets so that one loop covers both. Pointers
        // are enough, as the groups live in the static authority.
        std::vector<const PermissionGroup*> groups = {&*manifest.default_set};
        for (const auto& [id, group] : manifest.sets) groups.push_back(&group);
        for (const PermissionGroup* group : groups) {
            for (const std::string& member : group->members) {
                SCOPED_TRACE(key + " " + group->identifier + " " + member);
                const PermissionName name = split_permission_name(member);
                if (!name.manifest_key.empty()) {
                    ++full_names;
                    ASSERT_TRUE(manifests().contains(std::string(name.manifest_key)));
                    // A full name may point only at another manifest's default set, never at a
                    // single permission or a named set there.
                    EXPECT_EQ(name.identifier, "default");
                    // Skips the checks below, which look the member up in this manifest and would
                    // fail for a name that belongs to another.
                    continue;
                }
                // A default set may name a set as well as a permission: "deny-default" in "fs" is
                // a set, so looking among the permissions alone would reject it.
                const bool is_set = manifest.sets.contains(member);
                EXPECT_TRUE(is_set || manifest.permissions.contains(member));
                // Default sets outside the file-system service hold allow permissions only.
                if (group == &*manifest.default_set && key != "fs" && key != "core") {
                    EXPECT_TRUE(member.starts_with("allow-"));
                }
            }
        }
    }
    EXPECT_EQ(full_names, 9u);  // the members of the `core` default set, and nothing else
}

TEST(PermissionManifests, EntriesHoldTheirListsInOrder) {
    // One entry to look up and its exact contents. The lists are compared as vectors, so a changed
    // order fails as well as a changed name.
    struct Row {
        const char* manifest;
        const char* identifier;
        std::vector<std::string> allowed;
        std::vector<std::string> denied;
        std::vector<std::string> scope;  // the "path" of each value
        // Tells an entry with no scope from one whose scope is present but empty, which the empty
        // path list alone could not do.
        bool has_scope;
    };
    // The rows pick entries whose contents do not follow from their names. "allow-ask" allows
    // "message", and "allow-write-file" allows three commands while "deny-write-file" denies one.
    // "allow-close" appears under two manifests, because identifiers are unique only within their
    // own.
    const std::vector<Row> rows = {
        {"core:tray",
         "allow-set-icon-with-as-template",
         {"set_icon_with_as_template"},
         {},
         {},
         false},
        {"core:window", "allow-close", {"close"}, {}, {}, false},
        {"core:window", "deny-close", {}, {"close"}, {}, false},
        {"core:resources", "allow-close", {"close"}, {}, {}, false},
        {"core:webview", "allow-webview-close", {"webview_close"}, {}, {}, false},
        {"dialog", "allow-confirm", {"message"}, {}, {}, false},
        {"dialog", "allow-ask", {"message"}, {}, {}, false},
        {"dialog", "deny-ask", {}, {"message"}, {}, false},
        {"shell", "allow-open", {"open"}, {}, {}, false},
        {"notification", "allow-is-permission-granted", {"is_permission_granted"}, {}, {}, false},
        {"autostart", "deny-is-enabled", {}, {"is_enabled"}, {}, false},
        {"fs",
         "allow-read-text-file-lines",
         {"read_text_file_lines", "read_text_file_lines_next"},
         {},
         {},
         false},
        {"fs", "deny-read-text-file-lines", {}, {"read_text_file_lines"}, {}, false},
        {"fs", "allow-write-file", {"write_file", "open", "write"}, {}, {}, false},
        {"fs", "deny-write-file", {}, {"write_file"}, {}, false},
        {"fs", "create-app-specific-dirs", {"mkdir", "scope-app-index"}, {}, {}, false},
        {"fs",
         "read-app-specific-dirs-recursive",
         {"read_dir", "read_file", "read_text_file", "read_text_file_lines",
          "read_text_file_lines_next", "exists", "scope-app-recursive"},
         {},
         {},
         false},
        {"fs",
         "read-meta",
         {"read_dir", "stat", "lstat", "fstat", "exists", "size"},
         {},
         {},
         false},
        {"fs",
         "scope-app-index",
         {},
         {},
         {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"},
         true},
        {"fs",
         "scope-app-recursive",
         {},
         {},
         {"$APPCONFIG", "$APPCONFIG/**", "$APPDATA", "$APPDATA/**", "$APPLOCALDATA",
          "$APPLOCALDATA/**", "$APPCACHE", "$APPCACHE/**", "$APPLOG", "$APPLOG/**"},
         true},
        {"fs", "scope-home-index", {}, {}, {"$HOME"}, true},
        {"fs", "scope-home-recursive", {}, {}, {"$HOME", "$HOME/**"}, true},
        {"fs", "scope-desktop", {}, {}, {"$DESKTOP", "$DESKTOP/*"}, true},
        {"fs", "scope-applocaldata", {}, {}, {"$APPLOCALDATA", "$APPLOCALDATA/*"}, true},
        {"fs", "scope-log-recursive", {}, {}, {"$LOG", "$LOG/**"}, true},
        {"fs", "scope", {}, {}, {}, false},
        {"fs", "deny-webview-data-windows", {}, {}, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.manifest) + ":" + row.identifier);
        const auto& permissions = manifests().at(row.manifest).permissions;
        const auto entry = permissions.find(row.identifier);
        ASSERT_NE(entry, permissions.end());
        EXPECT_EQ(entry->second.commands_allowed, row.allowed);
        EXPECT_EQ(entry->second.commands_denied, row.denied);
        // Stops on a mismatch, since the loop below dereferences the optional scope.
        ASSERT_EQ(entry->second.scope_allow.has_value(), row.has_scope);
        if (!row.has_scope) continue;
        std::vector<std::string> paths;
        for (const QJsonValue& value : *entry->second.scope_allow) {
            // Comparing the whole key list makes sure each value is an object with "path" and
            // nothing else; a missing key would otherwise read as an empty path.
            EXPECT_EQ(value.toObject().keys(), QStringList{"path"});
            paths.push_back(value.toObject().value("path").toString().toStdString());
        }
        EXPECT_EQ(paths, row.scope);
    }
    // The permission belongs to "core:webview" alone, although closing also exists for windows
    // under the name "allow-close".
    EXPECT_FALSE(manifests().at("core:window").permissions.contains("allow-webview-close"));
}

TEST(PermissionManifests, IterateInByteOrderOfTheirIdentifiers) {
    // The first two and the last identifier are enough to notice a wrong sort order or a new entry
    // at either end; the flag picks the manifest's sets instead of its permissions.
    struct Row {
        const char* manifest;
        bool sets;
        const char* first;
        const char* second;
        const char* last;
    };
    for (const Row& row : {
             Row{"core:webview", false, "allow-clear-all-browsing-data", "allow-create-webview",
                 "deny-webview-size"},
             Row{"core:window", false, "allow-activity-name", "allow-available-monitors",
                 "deny-unminimize"},
             Row{"notification", false, "allow-batch", "allow-cancel", "deny-show"},
             Row{"fs", false, "allow-copy-file", "allow-create", "write-files"},
             Row{"fs", true, "allow-app-meta", "allow-app-meta-recursive", "deny-default"},
         }) {
        SCOPED_TRACE(std::string(row.manifest) + (row.sets ? " sets" : " permissions"));
        const PermissionManifest& m = manifests().at(row.manifest);
        std::vector<std::string> keys;
        if (row.sets)
            for (const auto& [k, v] : m.sets) keys.push_back(k);
        else
            for (const auto& [k, v] : m.permissions) keys.push_back(k);
        // Guards the fixed indexes and back() below, which need at least two keys.
        ASSERT_GE(keys.size(), 2u);
        EXPECT_EQ(keys[0], row.first);
        EXPECT_EQ(keys[1], row.second);
        EXPECT_EQ(keys.back(), row.last);
    }
    // Runs that must sit side by side in the table's order.
    struct Run {
        // These runs sit where a different comparison would reorder them. A hyphen sorts before
        // letters, so "scope-app-recursive" comes before "scope-appcache" and
        // "scope-temp-recursive" before "scope-template".
        const char* manifest;
        std::vector<std::string> identifiers;
    };
    for (const Run& run : {
             Run{"core:tray",
                 {"allow-set-icon", "allow-set-icon-as-template", "allow-set-icon-with-as-template",
                  "allow-set-menu"}},
             Run{"core:app",
                 {"allow-set-dock-visibility", "allow-shell-version",
                  "allow-supports-multiple-windows"}},
             Run{"fs",
                 {"deny-watch", "deny-webview-data-linux", "deny-webview-data-windows",
                  "deny-write"}},
             Run{"fs",
                 {"scope", "scope-app", "scope-app-index", "scope-app-recursive",
                  "scope-appcache"}},
             Run{"fs", {"scope-temp-recursive", "scope-template"}},
         }) {
        SCOPED_TRACE(run.manifest + (" " + run.identifiers[0]));
        const auto& permissions = manifests().at(run.manifest).permissions;
        // Only the first identifier is searched for; the rest must follow by stepping the
        // iterator, so an entry slipped in between fails the run. A first name that is not found
        // is caught by the ASSERT in the first round.
        auto it = permissions.find(run.identifiers[0]);
        for (const std::string& expected : run.identifiers) {
            ASSERT_NE(it, permissions.end());
            EXPECT_EQ(it->first, expected);
            ++it;
        }
    }
}

TEST(PermissionManifests, FileSystemSetsPairACommandGroupWithAScopeOfOneDirectory) {
    const PermissionManifest& fs = manifests().at("fs");
    // The order is part of the expectation. The two permissions bring the commands, and the last
    // member is a set that brings only deny entries.
    EXPECT_EQ(fs.default_set->members,
              (std::vector<std::string>{"create-app-specific-dirs",
                                        "read-app-specific-dirs-recursive", "deny-default"}));
    struct Row {
        const char* set;
        std::vector<std::string> members;
    };
    // A sample of full pairs, with the command group first and the scope second. Reading or
    // writing one folder uses the plain scope or the recursive one, while metadata uses the
    // "-index" scope.
    for (const Row& row : {
             Row{"allow-desktop-meta", {"read-meta", "scope-desktop-index"}},
             Row{"allow-desktop-read", {"read-all", "scope-desktop"}},
             Row{"allow-desktop-write-recursive", {"write-all", "scope-desktop-recursive"}},
             Row{"allow-app-read", {"read-all", "scope-app"}},
             Row{"allow-exe-meta", {"read-meta", "scope-exe-index"}},
             Row{"allow-log-meta", {"read-meta", "scope-log-index"}},
             Row{"allow-temp-write-recursive", {"write-all", "scope-temp-recursive"}},
             Row{"deny-default", {"deny-webview-data-linux", "deny-webview-data-windows"}},
         }) {
        SCOPED_TRACE(row.set);
        ASSERT_TRUE(fs.sets.contains(row.set));
        EXPECT_EQ(fs.sets.at(row.set).members, row.members);
    }
    // Gathers the distinct permissions the sets refer to, whatever the number of sets sharing
    // them.
    std::set<std::string> named;
    for (const auto& [identifier, set] : fs.sets) {
        SCOPED_TRACE(identifier);
        // Must stop the test on another size, because both members are read by index below.
        ASSERT_EQ(set.members.size(), 2u);
        for (const auto& m : set.members) {
            EXPECT_TRUE(fs.permissions.contains(m)) << m;
            named.insert(m);
        }
        // This set pairs two deny permissions and has no scope, so the checks on the second member
        // do not apply to it.
        if (identifier == "deny-default") continue;
        EXPECT_TRUE(set.members[1].starts_with("scope-"));
        // Metadata has no reach of "the entries directly in the folder".
        if (set.members[0] == "read-meta") {
            EXPECT_TRUE(set.members[1].ends_with("-index") ||
                        set.members[1].ends_with("-recursive"));
        }
    }
    // 151 sets of two members make 302 mentions, which fall on 80 permissions because command
    // groups and scopes are reused across sets.
    EXPECT_EQ(named.size(), 80u);
}

TEST(PermissionManifests, ScopePathsBeginWithABaseDirectoryVariableOrTheLiteralLog) {
    std::set<std::string> literal;
    for (const auto& [identifier, entry] : manifests().at("fs").permissions) {
        if (!entry.scope_allow) continue;
        for (const QJsonValue& value : *entry.scope_allow) {
            const std::string path = value.toObject().value("path").toString().toStdString();
            const std::string first = path.substr(0, path.find('/'));
            if (!find_base_directory_variable(first)) literal.insert(first);
        }
    }
    // Comparing the whole set works both ways: it fails if another unknown variable turns up in a
    // scope, and also if "$LOG" becomes a known one.
    EXPECT_EQ(literal, std::set<std::string>{"$LOG"});
}

TEST(PermissionManifests, BaseDirectoryVariablesAreExactNamesWithCodesOneToTwentyThree) {
    std::set<std::string_view> names;
    for (size_t i = 0; i < kBaseDirectoryVariables.size(); ++i) {
        // Ties a variable's position to its code, so index 0 has code 1. Reordering the table or
        // adding to its middle breaks this, and the next check makes sure the code leads back to
        // the same entry.
        EXPECT_EQ(static_cast<size_t>(kBaseDirectoryVariables[i].code), i + 1);
        EXPECT_EQ(base_directory_from_code(static_cast<int64_t>(i + 1)),
                  kBaseDirectoryVariables[i].code);
        names.insert(kBaseDirectoryVariables[i].name);
    }
    // A set drops duplicates, so 23 here means that no two entries share a name.
    EXPECT_EQ(names.size(), 23u);
    EXPECT_EQ(find_base_directory_variable("$HOME"), BaseDirectory::Home);
    EXPECT_EQ(find_base_directory_variable("$DOWNLOAD"), BaseDirectory::Download);
    EXPECT_EQ(find_base_directory_variable("$APPLOG"), BaseDirectory::AppLog);
    // Matching is exact: case, the dollar sign and a trailing slash all count. That is why a scope
    // path has to be cut at its slash before the lookup.
    for (const char* no : {"$LOG", "$home", "$Home", "HOME", "$HOME/", "", "$"})
        EXPECT_FALSE(find_base_directory_variable(no).has_value()) << no;
    // Codes just outside both ends of the range, and a negative one, give no value instead of a
    // neighbouring directory.
    for (const int64_t no : {0, 24, -1}) EXPECT_FALSE(base_directory_from_code(no).has_value());
}

TEST(PermissionManifests, NamesSplitAtTheLastColonAndInsertsHandBackWhatTheyReplace) {
    struct Case {
        std::string_view name, manifest_key, identifier;
    };
    // Manifest keys may hold a colon themselves, so cutting "core:path:default" at the first one
    // would give "core". A name without a colon gets an empty manifest key, which collect_allowed
    // reads as the current manifest.
    for (const Case& c :
         {Case{"core:path:default", "core:path", "default"},
          Case{"core:window:allow-close", "core:window", "allow-close"},
          Case{"fs:deny-default", "fs", "deny-default"}, Case{"allow-open", "", "allow-open"}}) {
        SCOPED_TRACE(c.name);
        const PermissionName name = split_permission_name(c.name);
        EXPECT_EQ(name.manifest_key, c.manifest_key);
        EXPECT_EQ(name.identifier, c.identifier);
    }

    ManifestMap map;
    PermissionManifest first;
    first.sets.emplace("a", PermissionGroup{"a", "", {}});
    // Nothing was stored under the key yet, so there is no earlier value to hand back.
    EXPECT_FALSE(insert_replacing(map, "k", first).has_value());
    auto previous = insert_replacing(map, "k", PermissionManifest{});
    ASSERT_TRUE(previous.has_value());
    EXPECT_TRUE(previous->sets.contains("a"));
    // The second insert replaces the manifest as a whole. A merge would have kept set "a" in the
    // map.
    EXPECT_TRUE(map.at("k").sets.empty());
}

TEST(AllowedCommands, HoldsTheKeysWithTheirGrantsToBothWindows) {
    const AllowedCommandTable& table = authority().allowed;
    // 148 keys with one grant each, plus a second grant for the 13 listed below, make the 161
    // grants counted at the end.
    ASSERT_EQ(table.size(), 148u);
    size_t grants = 0;
    std::vector<std::string> doubled;
    for (const auto& [key, list] : table) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(list.size() == 1 || list.size() == 2);
        if (list.size() == 2) doubled.push_back(key);
        grants += list.size();
        for (const CommandGrant& grant : list) {
            // Stops before the two fixed indexes are used. The order of the labels is checked too,
            // with "main" first.
            ASSERT_EQ(grant.windows.size(), 2u);
            EXPECT_EQ(grant.windows[0].text, "main");
            EXPECT_EQ(grant.windows[1].text, "quick-note");
            EXPECT_FALSE(grant.windows[0].has_wildcard || grant.windows[1].has_wildcard);
            // Grants name windows only, so the web view's label can never be what makes a call
            // match in this table.
            EXPECT_TRUE(grant.webviews.empty());
            EXPECT_FALSE(grant.scope_id.has_value());
            EXPECT_EQ(grant.context, OriginKind::Local);
            EXPECT_FALSE(grant.remote_url_pattern.has_value());
        }
    }
    EXPECT_EQ(grants, 161u);
    EXPECT_EQ(doubled, (std::vector<std::string>{
                           "plugin:dialog|open", "plugin:dialog|save", "plugin:event|emit",
                           "plugin:event|emit_to", "plugin:fs|write",
                           "plugin:notification|is_permission_granted",
                           "plugin:notification|notify", "plugin:notification|request_permission",
                           "plugin:process|exit", "plugin:process|restart", "plugin:shell|open",
                           "plugin:updater|check", "plugin:updater|download_and_install"}));
    // The first and last keys show that the table iterates in key order, which the list of doubled
    // keys above also relies on.
    EXPECT_EQ(table.begin()->first, "plugin:app|bundle_type");
    EXPECT_EQ(table.rbegin()->first, "plugin:window|title");
}

TEST(AllowedCommands, GrantsTheDefaultSetsOfTheManifestsAndTheNamedExtras) {
    std::map<std::string, std::set<std::string>> granted;
    for (const auto& [key, list] : authority().allowed) {
        // Sorts each key under its manifest so that it can be compared with that manifest's
        // default set. The manifest must be known before at() is called on it below.
        const KeyParts parts = split_key(key);
        const std::string manifest_key = manifest_key_of_service(parts.service);
        ASSERT_TRUE(manifests().contains(manifest_key)) << key;
        // The "core" manifest has no permissions of its own, only a default set pointing at other
        // manifests, so no command can belong to it.
        EXPECT_NE(manifest_key, "core") << key;
        // Every granted name has an allow permission in its manifest.
        bool allowed_there = false;
        // Scope names pass this test as well, because some permissions list them as allowed:
        // "scope-app-index" is found through "create-app-specific-dirs".
        for (const auto& [id, entry] : manifests().at(manifest_key).permissions)
            if (std::ranges::count(entry.commands_allowed, parts.command)) allowed_there = true;
        EXPECT_TRUE(allowed_there) << key;
        granted[manifest_key].insert(parts.command);
    }
    // What each manifest's keys grant beyond its default set; nothing is granted short of it.
    const std::map<std::string, std::set<std::string>> extras = {
        {"core:window", {"close", "destroy"}},
        {"core:webview", {"webview_close"}},
        {"global-shortcut", {"is_registered", "register", "unregister", "unregister_all"}},
        {"fs", {"open", "read", "write", "write_file", "write_text_file"}},
    };
    // All 22 manifests except "core" appear, including "global-shortcut", whose default set is
    // empty.
    EXPECT_EQ(granted.size(), 21u);
    for (const auto& [manifest_key, commands] : granted) {
        SCOPED_TRACE(manifest_key);
        // The expected set is the expanded default plus the extras, and equality fails on a
        // missing command as well as on a surplus one. For "fs" that is 9 names from the default
        // set and 5 extras, 14 in all.
        std::set<std::string> expected = default_set_commands(manifest_key);
        if (auto extra = extras.find(manifest_key); extra != extras.end())
            expected.insert(extra->second.begin(), extra->second.end());
        EXPECT_EQ(commands, expected);
    }
    EXPECT_EQ(default_set_commands("fs").size(), 9u);
    // With an empty default set, the four shortcut commands are granted only because the extras
    // name them. Without this check, a filled default set could hide behind the same union.
    EXPECT_TRUE(default_set_commands("global-shortcut").empty());
}

TEST(AllowedCommands, HoldEveryKeyThePagesSendAndNoneOfTheLookalikes) {
    // Commands appear under the name that is sent, so the dialogs share "message". The last key is
    // a scope name, present because allowed lists carry such names into the table.
    for (const char* key : {"plugin:app|version",
                            "plugin:autostart|is_enabled",
                            "plugin:autostart|enable",
                            "plugin:autostart|disable",
                            "plugin:dialog|save",
                            "plugin:dialog|open",
                            "plugin:fs|write_text_file",
                            "plugin:fs|read_text_file",
                            "plugin:event|listen",
                            "plugin:event|unlisten",
                            "plugin:event|emit",
                            "plugin:window|close",
                            "plugin:window|destroy",
                            "plugin:updater|check",
                            "plugin:updater|download_and_install",
                            "plugin:process|restart",
                            "plugin:shell|open",
                            "plugin:dialog|message",
                            "plugin:window|internal_toggle_maximize",
                            "plugin:fs|scope-app-index"})
        EXPECT_TRUE(authority().allowed.contains(key)) << key;
    // Near misses for an exact lookup: permission names used as commands, the manifest key
    // "core:app" used as the service, a changed case, a third piece after the command, and names
    // without the plugin prefix.
    for (const char* key :
         {"plugin:dialog|confirm", "plugin:dialog|ask", "plugin:core:app|version",
          "plugin:window|start_dragging", "plugin:fs|remove", "plugin:app|app_hide",
          "plugin:global-shortcut|register_all", "plugin:shell|execute", "get_app_version",
          "set_start_minimized", "plugin:App|version", "plugin:app|version|extra"})
        EXPECT_FALSE(authority().allowed.contains(key)) << key;
}

TEST(CommandAuthority, HoldsNothingDeniedAndTheFileSystemScopeAlone) {
    const CommandAuthority& a = authority();
    EXPECT_TRUE(a.denied.empty());
    EXPECT_TRUE(a.command_scopes.empty());
    EXPECT_FALSE(a.has_app_manifest);
    // The single entry is keyed by manifest, and its size is checked first so that an added scope
    // for another service is noticed.
    ASSERT_EQ(a.global_scopes.size(), 1u);
    const auto fs = a.global_scopes.find("fs");
    ASSERT_NE(fs, a.global_scopes.end());
    std::vector<std::string> paths;
    for (const QJsonValue& v : fs->second.allow) {
        EXPECT_EQ(v.toObject().keys(), QStringList{"path"});
        paths.push_back(v.toObject().value("path").toString().toStdString());
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"$DOWNLOAD/**", "$DOCUMENT/**", "$DESKTOP/**",
                                               "$HOME/**"}));
    EXPECT_TRUE(fs->second.deny.empty());
}

// The check at the configuration level: which grants a call finds.
struct CheckCase {
    // Only used to label a failure, so the same text may appear in several cases.
    const char* what;
    std::string key;
    // Serves as both the window and the web view label when the check runs; cases where the two
    // differ are covered by other tests.
    std::string window;
    OriginKind origin = OriginKind::Local;
    size_t grants = 0;  // 0: the check finds nothing
};

// Stands for any remote page. The shared table grants to local callers only, so the address itself
// does not affect the result there.
const CallOrigin kRemote{OriginKind::Remote, "https://elsewhere.example/page"};

std::optional<std::vector<CommandGrant>> check(const CommandAuthority& a, const CheckCase& c) {
    // Cases carry just the kind of origin; the full value is made here, with every remote case
    // using the same address.
    const CallOrigin origin = c.origin == OriginKind::Local ? CallOrigin{} : kRemote;
    return find_grants(a, c.key, c.window, c.window, origin);
}

// Kept in one place because two tests run the same cases, once for the answers themselves and once
// with the manifests taken away.
const std::vector<CheckCase>& check_cases() {
    // Expected counts follow the table: "plugin:event|emit" has two grants and both fit
    // "quick-note", so it gives 2. Labels and keys are matched with case, and a remote page finds
    // nothing even for keys that are granted locally.
    static const std::vector<CheckCase> cases = {
        {"file read from main", "plugin:fs|read_text_file", "main", OriginKind::Local, 1},
        {"emit from quick-note", "plugin:event|emit", "quick-note", OriginKind::Local, 2},
        {"any key from quick-note", "plugin:path|resolve_directory", "quick-note",
         OriginKind::Local, 1},
        {"scope name passes the check", "plugin:fs|scope-app-index", "main", OriginKind::Local, 1},
        {"label differing by case", "plugin:fs|read_text_file", "Main", OriginKind::Local, 0},
        {"label differing by case", "plugin:event|emit", "Quick-note", OriginKind::Local, 0},
        {"label with a suffix", "plugin:fs|read_text_file", "main2", OriginKind::Local, 0},
        {"empty label", "plugin:fs|read_text_file", "", OriginKind::Local, 0},
        {"key the table lacks", "plugin:fs|remove", "main", OriginKind::Local, 0},
        {"key plus a further piece", "plugin:fs|read_text_file|extra", "main", OriginKind::Local,
         0},
        {"key in another case", "plugin:FS|read_text_file", "main", OriginKind::Local, 0},
        {"manifest key as service", "plugin:core:app|version", "main", OriginKind::Local, 0},
        {"confirm has no key", "plugin:dialog|confirm", "quick-note", OriginKind::Local, 0},
        {"own command has no entry", "set_start_minimized", "main", OriginKind::Local, 0},
        {"remote page", "plugin:fs|read_text_file", "main", OriginKind::Remote, 0},
        {"remote page", "plugin:event|emit", "quick-note", OriginKind::Remote, 0},
        {"remote page, own command", "get_app_version", "main", OriginKind::Remote, 0},
    };
    return cases;
}

TEST(FindGrants, AnswersTheEdgeCasesOfTheCheck) {
    for (const CheckCase& c : check_cases()) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.key + " from \"" + c.window + "\"");
        const auto grants = check(authority(), c);
        // No match is an empty optional, not an empty list, so an expected count of 0 is compared
        // with has_value(). It must stop here because the list is dereferenced below.
        ASSERT_EQ(grants.has_value(), c.grants != 0);
        if (!grants) continue;
        EXPECT_EQ(grants->size(), c.grants);
        for (const CommandGrant& g : *grants) EXPECT_FALSE(g.scope_id.has_value());
    }
}

TEST(FindGrants, EveryKeyFitsBothWindowsAndNoOther) {
    // Walks the source rows instead of the built table, so the row's own grant number is checked
    // against what the lookup returns after building.
    for (const AllowedCommandData& row : allowed_command_data()) {
        SCOPED_TRACE(row.key);
        for (const char* window : {"main", "quick-note"}) {
            const auto grants = find_grants(authority(), row.key, window, window, CallOrigin{});
            ASSERT_TRUE(grants.has_value()) << window;
            EXPECT_EQ(grants->size(), static_cast<size_t>(row.grants));
        }
        // Labels close to the real ones, by case or by a trailing space, and an unrelated one. "*"
        // as a label is plain text to match; it is not treated as a pattern on the caller's side.
        for (const char* window : {"settings", "MAIN", "quick-note ", "*"})
            EXPECT_FALSE(find_grants(authority(), row.key, window, window, CallOrigin{})) << window;
        // The web view's label alone grants nothing: no grant names web views.
        EXPECT_FALSE(find_grants(authority(), row.key, "other", "main", CallOrigin{}));
        // The window's label is enough by itself, even when the web view is called something else.
        EXPECT_TRUE(find_grants(authority(), row.key, "main", "other", CallOrigin{}));
    }
}

TEST(FindGrants, AnswersDoNotDependOnTheManifests) {
    auto tables = build_allowed_command_table();
    ASSERT_TRUE(tables.ok());
    // Only the allowed table is filled in. The shared authority has no denials or command scopes
    // either, so the manifests and its global scope are what differ between the two.
    ResolvedTables resolved;
    resolved.allowed = std::move(tables).value();
    const CommandAuthority without = build_command_authority(ManifestMap{}, std::move(resolved));
    // Makes sure the comparison means something: with manifests present on both sides the test
    // would pass without showing anything.
    ASSERT_TRUE(without.manifests.empty());
    for (const CheckCase& c : check_cases()) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.key);
        const auto with_manifests = check(authority(), c);
        const auto with_none = check(without, c);
        ASSERT_EQ(with_manifests.has_value(), with_none.has_value());
        if (with_manifests) {
            // Compares how many grants are found, not their contents.
            EXPECT_EQ(with_manifests->size(), with_none->size());
        }
    }
}

// The check's general rules, on tables the program itself does not hold.
TEST(FindGrants, DenialsOriginsAndWebViewPatterns) {
    // Takes the compiled value directly, so the text must be a valid pattern.
    auto pattern = [](std::string_view text) { return compile_label_pattern(text).value(); };
    // The context is left at its default, which is local: the cases below match it from a local
    // call and not from a remote page.
    CommandGrant local_windows;
    local_windows.windows = {pattern("quick-*")};
    // Names no windows, so it can match only through the web view label. The question mark stands
    // for one character: "panel-1" fits and "panel-12" does not.
    CommandGrant webview_only;
    webview_only.webviews = {pattern("panel-?")};
    CommandGrant remote;
    remote.context = OriginKind::Remote;
    remote.windows = {pattern("main")};
    remote.remote_url_pattern = pattern("https://docs.example/**");

    ResolvedTables t;
    // Two grants that match by different labels. A call from window "quick-note" with web view
    // "panel-1" fits both and gets 2, while fitting one of them gives 1.
    t.allowed["plugin:a|x"] = {local_windows, webview_only};
    t.allowed["plugin:a|remote"] = {remote};
    t.allowed["plugin:a|denied"] = {local_windows};
    t.denied["plugin:a|denied"] = {remote};  // denied for remote pages only
    t.allowed["plugin:a|denied_local"] = {local_windows};
    // Names a window that the call does not come from and keeps the default local context, so the
    // origin is the only thing it shares with that call.
    CommandGrant deny_other_window;
    deny_other_window.windows = {pattern("elsewhere")};
    t.denied["plugin:a|denied_local"] = {deny_other_window};
    // No grant here has a scope id, so this record is tied to none of them and must not change any
    // answer.
    t.command_scopes[7] = ScopeRecord{};
    const CommandAuthority a = build_command_authority({}, std::move(t));

    const CallOrigin docs{OriginKind::Remote, "https://docs.example/guide/intro"};
    const CallOrigin other{OriginKind::Remote, "https://other.example/"};
    struct Case {
        const char* key;
        const char* window;
        const char* webview;
        const CallOrigin* origin;
        size_t grants;
    };
    // The cases hold pointers to their origins, so this and the two remote ones have to be named
    // variables that outlive the loop.
    const CallOrigin local{};
    // The expected count is how many grants fit, with 0 for an empty optional. "plugin:a|denied"
    // still gives 1 to a local call because its denial is for remote pages, while
    // "plugin:a|denied_local" gives 0 although its allow grant fits the window.
    for (const Case& c : {
             Case{"plugin:a|x", "quick-note", "quick-note", &local, 1},
             Case{"plugin:a|x", "main", "panel-1", &local, 1},
             Case{"plugin:a|x", "quick-note", "panel-1", &local, 2},
             Case{"plugin:a|x", "main", "panel-12", &local, 0},
             Case{"plugin:a|x", "quick-note", "quick-note", &docs, 0},
             Case{"plugin:a|remote", "main", "main", &docs, 1},
             Case{"plugin:a|remote", "main", "main", &other, 0},
             Case{"plugin:a|remote", "main", "main", &local, 0},
             Case{"plugin:a|denied", "quick-note", "quick-note", &local, 1},
             // A denial for the origin holds whatever window the call comes from.
             Case{"plugin:a|denied_local", "quick-note", "quick-note", &local, 0},
         }) {
        SCOPED_TRACE(std::string(c.key) + " " + c.window + " " + c.webview + " " + c.origin->url);
        const auto grants = find_grants(a, c.key, c.window, c.webview, *c.origin);
        ASSERT_EQ(grants.has_value(), c.grants != 0);
        if (grants) {
            EXPECT_EQ(grants->size(), c.grants);
        }
    }
}

}  // namespace
