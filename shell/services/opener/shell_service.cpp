#include "shell_service.h"

#include <QFile>
#include <QJsonObject>
#include <QUrl>

#include "app.h"
#include "builtin_script.h"
#include "call_args.h"
#include "fatal.h"
#include "url_opener.h"

namespace velnor::shell {
namespace {

Error invalid(const std::string& name, const std::string& problem) {
    return invalid_args("open", name, problem);
}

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

ShellService::ShellService() {
    add_command("open", [](App& app, const ServiceCall& call, CommandReply reply) {
        const QJsonObject args = call.args.toObject();
        const QJsonValue path = args.value("path");
        if (!path.isString())
            return reply(invalid("path", path.isUndefined()
                                             ? "command open missing required key path"
                                             : "expected a text"));
        // The address always goes to the system's default handler; naming a program is
        // not offered.
        if (const QJsonValue with = args.value("with"); !with.isUndefined() && !with.isNull())
            return reply(invalid("with", "opening with a chosen program is not supported"));
        auto url = openable_url(path.toString());
        if (!url) return reply(Error{url.error()});
        if (auto opened = app.url_opener().open_url(url.value()); !opened)
            return reply(Error{opened.error()});
        reply(QJsonValue());
    });
}

std::vector<QString> ShellService::page_scripts() const {
    return {read_builtin_script(":/velnor/services/opener/link_opener.js")};
}

std::unique_ptr<HostService> init_shell_plugin() { return std::make_unique<ShellService>(); }

}  // namespace velnor::shell
