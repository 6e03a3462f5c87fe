#include "updater_settings.h"

#include <QUrl>

#include "app_configuration.h"

namespace velnor::config {

const char* default_server_url() { return VELNOR_DEFAULT_SERVER_URL; }

std::string update_check_url_template() {
    const QUrl server(QString::fromUtf8(default_server_url()));
    return "https://" + server.host().toStdString() +
           "/api/app-releases/update-check/{{target}}/{{current_version}}";
}

UpdaterSettings updater_settings() {
    return UpdaterSettings{{update_check_url_template()}, VELNOR_RELEASE_PUBKEY};
}

}  // namespace velnor::config
