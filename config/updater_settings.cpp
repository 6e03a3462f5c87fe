#include "updater_settings.h"

#include <QJsonArray>
#include <QUrl>

#include "app_configuration.h"

namespace velnor::config {

const char* default_server_url() { return VELNOR_DEFAULT_SERVER_URL; }

std::string update_check_url_template() {
    const QUrl server(QString::fromUtf8(default_server_url()));
    return "https://" + server.host().toStdString() +
           "/api/app-releases/update-check/{{target}}/{{current_version}}";
}

QJsonObject updater_settings() {
    QJsonObject settings;
    settings.insert("endpoints", QJsonArray{QString::fromStdString(update_check_url_template())});
    settings.insert("pubkey", QString::fromUtf8(VELNOR_RELEASE_PUBKEY));
    return settings;
}

}  // namespace velnor::config
