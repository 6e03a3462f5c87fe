/*
 * Offers the page two commands: `check` looks for a newer release, and `download_and_install`
 * fetches and installs one that a check found. A check asks the endpoints one after another until
 * one settles the question, stores the release under a new `rid` and returns its record. The page
 * hands that `rid` back to install, so the URL and signature come from the stored manifest and not
 * from the page. `attach` must run before either command, since it supplies the configuration and
 * the network manager they use.
 */
#include "updater_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include "app.h"
#include "app_context.h"
#include "call_args.h"
#include "executable_path.h"
#include "minisign.h"
#include "package_download.h"
#include "package_install.h"

namespace velnor::shell {
namespace {

// Used when no endpoint left a more precise reason, for example when the only one answers 404.
constexpr std::string_view kNoValidRelease = "Could not fetch a valid release JSON from the remote";

std::string invalid_rid_text(int rid) {
    return "No update with resource id " + std::to_string(rid) +
           " was found; check for updates again.";
}

// The one way a check is cancelled is its time limit running out.
std::string timed_out_text(std::chrono::milliseconds limit) {
    return "The release check timed out after " + std::to_string(limit.count()) + " ms.";
}

QJsonObject update_record(int rid, const std::string& current, const ReleaseManifest& release) {
    // `rid` is the handle for `download_and_install`. "date" and "body" are null when the manifest
    // gives no text for them.
    return QJsonObject{{"rid", rid},
                       {"currentVersion", QString::fromStdString(current)},
                       {"version", release.version_text},
                       {"date", release.pub_date},
                       {"body", release.notes},
                       {"rawJson", release.raw}};
}

}  // namespace

UpdaterConfig updater_config_from(const config::AppContext& context) {
    UpdaterConfig config;
    const config::UpdaterSettings& settings = context.configuration.plugin_settings.updater;
    config.endpoints = settings.endpoints;
    config.pubkey = settings.pubkey;
    // Only the version is filled in here; target, arch and bundle type keep their defaults.
    config.target.current_version = context.package_identity.version.to_string();
    config.install_path = executable_path();
    return config;
}

UpdaterService::UpdaterService() { add_commands(); }
// A configuration passed in here is kept: `attach` reads the application's settings only when
// there is none.
UpdaterService::UpdaterService(UpdaterConfig config) : config_(std::move(config)) {
    add_commands();
}
UpdaterService::~UpdaterService() = default;

// "download" and "install" apart are not offered: a package is never left on disk
// unverified or installed without the download that checked it.
void UpdaterService::add_commands() {
    add_command("check", [this](App&, const ServiceCall& call, CommandReply reply) {
        check(call, std::move(reply));
    });
    add_command("download_and_install", [this](App&, const ServiceCall& call, CommandReply reply) {
        download_and_install(call, std::move(reply));
    });
}

void UpdaterService::attach(App& app) {
    if (!config_) config_ = updater_config_from(app.context());
    network_ = std::make_unique<QNetworkAccessManager>();
    // Never from https down to http, on any hop.
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QNetworkRequest UpdaterService::request_for(const QUrl& url) const {
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The extra certificates are added to the default ones, so public servers stay reachable.
    if (!config_->extra_ca_certificates.isEmpty())
        tls.addCaCertificates(config_->extra_ca_certificates);
    request.setSslConfiguration(tls);
    return request;
}

// The page's options (target, headers, proxy, `allowDowngrades`) are not read: what is
// asked for and what counts as newer are the host's alone, so no page can roll back.
void UpdaterService::check(const ServiceCall&, CommandReply reply) {
    auto urls = update_check_urls(config_->endpoints, config_->target);
    if (!urls) return reply(Error{urls.error()});
    // The list is shared so that each attempt's handler can pass it on without copying the URLs.
    ask_endpoint(std::make_shared<std::vector<QUrl>>(std::move(*urls)), 0, std::nullopt,
                 std::move(reply));
}

void UpdaterService::ask_endpoint(std::shared_ptr<std::vector<QUrl>> urls, size_t index,
                                  std::optional<std::string> last_error, CommandReply reply) {
    // Past the last endpoint the check fails with the latest recorded reason.
    if (index == urls->size())
        return reply(Error{last_error.value_or(std::string(kNoValidRelease))});
    QNetworkRequest request = request_for((*urls)[index]);
    request.setRawHeader("Accept", "application/json");
    // This limit covers a stretch without data; the timer below bounds the request as a whole.
    request.setTransferTimeout(int(config_->check_limit.count()));
    QNetworkReply* answer = network_->get(request);
    // The whole check, not only a silent stretch of it, has its limit.
    QTimer::singleShot(config_->check_limit, answer, &QNetworkReply::abort);
    QObject::connect(
        answer, &QNetworkReply::finished, answer, [this, answer, urls, index, last_error, reply] {
            // The reply is still emitting its signal, so it is deleted later; its body stays
            // readable for the rest of this handler.
            answer->deleteLater();
            const int status = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // 204 is the server's answer that there is no update. It ends the check with null, and
            // later endpoints are not asked.
            if (status == 204) return reply(QJsonValue());
            if (answer->error() == QNetworkReply::OperationCanceledError)
                return ask_endpoint(urls, index + 1, timed_out_text(config_->check_limit), reply);
            // Status 0 means no HTTP answer came, as with a refused connection. An error status
            // such as 404 also sets `error()`, so the status is what tells the two apart.
            if (answer->error() != QNetworkReply::NoError && status == 0)
                return ask_endpoint(urls, index + 1, answer->errorString().toStdString(), reply);
            // An HTTP error status adds no reason of its own: if the first endpoint timed out and
            // the second answers 500, the timeout is what gets reported.
            if (status < 200 || status >= 300)
                return ask_endpoint(urls, index + 1, last_error, reply);
            auto release =
                parse_release_manifest(answer->readAll(), config_->target.platform_key());
            if (!release) return ask_endpoint(urls, index + 1, release.error(), reply);
            auto current = config::parse_semantic_version(config_->target.current_version);
            // The first valid manifest decides, even if a later endpoint has a newer one. A
            // running version that cannot be parsed counts as no update.
            if (!current || !offers_update(*release, *current)) return reply(QJsonValue());
            // Each offer gets its own id, so a later check does not change which release an
            // earlier `rid` names.
            const int rid = next_rid_++;
            releases_.emplace(rid, *release);
            reply(QJsonValue(update_record(rid, config_->target.current_version, *release)));
        });
}

void UpdaterService::download_and_install(const ServiceCall& call, CommandReply reply) {
    const CallArgs args = call.arguments();
    auto channel = call.channel(args.value("onEvent"));
    if (!channel) return reply(args.invalid("onEvent", channel.error()));
    auto rid = args.integer("rid");
    if (!rid) return reply(Error{rid.error()});
    const auto found = releases_.find(*rid);
    if (found == releases_.end()) return reply(Error{invalid_rid_text(*rid)});
    // One install at a time: a second `begin` would delete the first one's temporary file as a
    // leftover.
    if (installing_) return reply(Error{"An update is already being installed."});

    // Everything that can be checked without the package is checked before a byte arrives.
    const ReleaseManifest& release = found->second;
    // The endpoint check does not cover this URL, which comes from the manifest and so needs its
    // own test for https.
    const QUrl url(release.url, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return reply(Error{"The update's download URL must use https."});
    auto key = parse_minisign_key(config_->pubkey);
    if (!key) return reply(Error{key.error()});
    auto signature = parse_minisign_signature(release.signature.toStdString());
    if (!signature) return reply(Error{signature.error()});
    // A signature from another key is refused here, before anything is downloaded; the package's
    // own bytes are checked once they have arrived.
    if (auto signer = check_minisign_signer(*key, *signature); !signer)
        return reply(Error{signer.error()});
    // Comes after the other checks because it creates a file. From here on, dropping `install`
    // removes it.
    auto install = PackageInstall::begin(config_->install_path);
    if (!install) return reply(Error{install.error()});

    QNetworkRequest request = request_for(url);
    request.setRawHeader("Accept", "application/octet-stream");
    // The signature covers the bytes as served; a decoded body would not verify.
    request.setRawHeader("Accept-Encoding", "identity");
    // The limit starts again whenever data arrives, so a slow download may take longer than this
    // in total.
    request.setTransferTimeout(int(config_->stall_limit.count()));
    // Set only after the last early return, because nothing but the callback below clears it.
    installing_ = true;
    PageChannel events = *channel;
    PackageDownload::start(
        *network_, request, std::move(*install), *key, std::move(*signature),
        [events](const QJsonObject& event) { events.send(event); },
        [this, reply](Result<void> result) {
            // Cleared before replying, so the page can try again as soon as it hears of a failure.
            installing_ = false;
            if (!result) return reply(Error{result.error()});
            reply(QJsonValue());
        });
}

// Built without a configuration, so `attach` takes it from the application context.
std::unique_ptr<HostService> init_updater_plugin() { return std::make_unique<UpdaterService>(); }

}  // namespace velnor::shell
