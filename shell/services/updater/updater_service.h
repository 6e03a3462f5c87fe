#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host_service.h"
#include "release_manifest.h"
#include "update_url.h"

class QNetworkAccessManager;
class QNetworkRequest;

namespace velnor::config {
struct AppContext;
}

namespace velnor::shell {

// Where the updater asks, whom it trusts and what it replaces.
struct UpdaterConfig {
    std::vector<std::string> endpoints;
    std::string pubkey;  // base64 of the minisign public-key file
    UpdateTarget target;
    QString install_path;  // the program file a package replaces
    // Certificate authorities trusted besides the system's (a test's own CA).
    QList<QSslCertificate> extra_ca_certificates;
    std::chrono::milliseconds check_limit{30000};
    // A download that receives nothing for this long fails.
    std::chrono::milliseconds stall_limit{60000};
};

// The updater settings of the configuration, this program's version and its recorded path.
UpdaterConfig updater_config_from(const config::AppContext& context);

// Release check, download, signature check and install of the program file.
class UpdaterService : public PageCommandService {
  public:
    // Takes its configuration from the application context when attached.
    UpdaterService();
    explicit UpdaterService(UpdaterConfig config);
    ~UpdaterService() override;

    std::string name() const override { return "updater"; }
    void attach(App& app) override;

  private:
    void add_commands();
    void check(const ServiceCall& call, CommandReply reply);
    void ask_endpoint(std::shared_ptr<std::vector<QUrl>> urls, size_t index,
                      std::optional<std::string> last_error, CommandReply reply);
    void download_and_install(const ServiceCall& call, CommandReply reply);
    [[nodiscard]] QNetworkRequest request_for(const QUrl& url) const;

    std::optional<UpdaterConfig> config_;
    std::unique_ptr<QNetworkAccessManager> network_;
    // The releases checks found during this run, by the id the page names them with.
    std::map<int, ReleaseManifest> releases_;
    int next_rid_ = 1;
    bool installing_ = false;
};

std::unique_ptr<HostService> init_updater_plugin();

}  // namespace velnor::shell
