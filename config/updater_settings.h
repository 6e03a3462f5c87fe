#pragma once

#include <string>
#include <vector>

namespace velnor::config {

// Where the updater asks whether a newer release exists, and the key every package must
// be signed with.
struct UpdaterSettings {
    std::vector<std::string> endpoints;  // URL templates of the release check
    std::string pubkey;                  // base64 of the release key's minisign file
};

// One endpoint on the notes service's default host, and the project's release key.
UpdaterSettings updater_settings();

// "https://" + the notes service's default host + the release-check path.
std::string update_check_url_template();

}  // namespace velnor::config
