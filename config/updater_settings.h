#pragma once

#include <QJsonObject>
#include <string>

namespace velnor::config {

// {"endpoints": [template], "pubkey": base64 of the release key's minisign file}.
QJsonObject updater_settings();

// "https://" + the notes service's default host + the release-check path.
std::string update_check_url_template();

}  // namespace velnor::config
