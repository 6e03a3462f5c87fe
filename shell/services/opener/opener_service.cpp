#include "opener_service.h"

#include <QUrl>

#include "builtin_script.h"
#include "call_args.h"
#include "desktop_url_opener.h"

namespace velnor::shell {
namespace {

// An address the system opener may receive: one of the four schemes, and for the web
// schemes a host, so that "http:x" never reaches the opener.
Result<QUrl> openable_url(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const bool web = url.scheme() == "http" || url.scheme() == "https";
    if (!is_openable_url(url) || (web && url.host().isEmpty()))
        return Error{"Refused to open \"" + text.toStdString() +
                     "\": only http, https, mailto and tel addresses are opened"};
    return url;
}

}  // namespace

OpenerService::OpenerService(std::unique_ptr<UrlOpener> system)
    : system_(system ? std::move(system) : make_desktop_url_opener()) {
    add_command("open", [this](App&, const ServiceCall& call, CommandReply reply) {
        const CallArgs args = call.arguments();
        auto path = args.text("path");
        if (!path) return reply(Error{path.error()});
        // The address always goes to the system's default handler; naming a program is
        // not offered.
        if (const QJsonValue with = args.value("with"); !with.isUndefined() && !with.isNull())
            return reply(args.invalid("with", "opening with a chosen program is not supported"));
        auto url = openable_url(path.value());
        if (!url) return reply(Error{url.error()});
        if (auto opened = open_url(url.value()); !opened) return reply(Error{opened.error()});
        reply(QJsonValue());
    });
}

std::vector<QString> OpenerService::page_scripts() const {
    return {read_builtin_script(":/velnor/services/opener/link_opener.js")};
}

Result<void> OpenerService::open_url(const QUrl& url) { return system_->open_url(url); }

std::unique_ptr<OpenerService> init_shell_plugin(std::unique_ptr<UrlOpener> system) {
    return std::make_unique<OpenerService>(std::move(system));
}

}  // namespace velnor::shell
