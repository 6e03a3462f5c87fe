#include "fs_service.h"

#include <QJsonObject>

#include "app.h"
#include "path_argument.h"
#include "text_files.h"
#include "worker_reply.h"

namespace velnor::shell {
namespace {

// The configured records that judge a call: the service's global scope and the scopes of
// the grants that let the call through.
std::vector<config::ScopeRecord> scope_records(App& app, const ServiceCall& call,
                                               const std::string& service) {
    std::vector<config::ScopeRecord> records;
    const config::CommandAuthority& authority = app.context().command_authority;
    std::lock_guard lock(app.authority_lock());
    if (auto it = authority.global_scopes.find(service); it != authority.global_scopes.end())
        records.push_back(it->second);
    for (const auto& grant : call.grants) {
        if (!grant.scope_id) continue;
        if (auto it = authority.command_scopes.find(*grant.scope_id);
            it != authority.command_scopes.end())
            records.push_back(it->second);
    }
    return records;
}

Result<WriteOptions> read_write_options(const QJsonObject& args) {
    const QJsonObject options = args.value(QLatin1String("options")).toObject();
    WriteOptions result;
    for (auto [key, field] :
         {std::pair{"append", &result.append}, std::pair{"create", &result.create},
          std::pair{"createNew", &result.create_new}}) {
        const QJsonValue value = options.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull()) continue;
        if (!value.isBool())
            return invalid_argument("write_text_file", "options", "expected true or false");
        *field = value.toBool();
    }
    return result;
}

}  // namespace

FsService::FsService(BaseDirectoryResolver resolve) : resolve_(std::move(resolve)) {
    add_command("read_text_file", [this](App& app, const ServiceCall& call, CommandReply reply) {
        read_text_file(app, call, std::move(reply));
    });
    add_command("write_text_file", [this](App& app, const ServiceCall& call, CommandReply reply) {
        write_text_file(app, call, std::move(reply));
    });
}

void FsService::attach(App& app) {
    if (resolve_) return;
    std::string identifier = app.context().configuration.identifier;
    if (identifier.empty()) identifier = config::kIdentifier;
    resolve_ = system_base_directories(std::move(identifier));
}

Result<FsService::AdmittedPath> FsService::admit(App& app, const ServiceCall& call,
                                                 const char* command) const {
    auto requested = read_path_argument(command, call.args.toObject(), resolve_);
    if (!requested) return Error{requested.error()};
    const CompiledScope configured = compile_scope(scope_records(app, call, name()), resolve_);
    auto resolved = scope_.authorize(requested.value(), configured);
    if (!resolved) return Error{resolved.error()};
    return AdmittedPath{requested.value(), resolved.value()};
}

void FsService::read_text_file(App& app, const ServiceCall& call, CommandReply reply) const {
    auto path = admit(app, call, "read_text_file");
    if (!path) return reply(Error{path.error()});
    reply_from_worker(
        [path = path.value()]() -> Result<QJsonValue> {
            auto bytes = read_whole_file(path.resolved, path.requested);
            if (!bytes) return Error{bytes.error()};
            return QJsonValue(QString::fromUtf8(bytes.value()));
        },
        std::move(reply));
}

void FsService::write_text_file(App& app, const ServiceCall& call, CommandReply reply) const {
    const QJsonObject args = call.args.toObject();
    const QJsonValue contents = args.value(QLatin1String("contents"));
    if (!contents.isString())
        return reply(invalid_argument("write_text_file", "contents",
                                      contents.isUndefined()
                                          ? "command write_text_file missing required key contents"
                                          : "expected a text"));
    auto options = read_write_options(args);
    if (!options) return reply(Error{options.error()});
    auto path = admit(app, call, "write_text_file");
    if (!path) return reply(Error{path.error()});
    reply_from_worker(
        [path = path.value(), bytes = contents.toString().toUtf8(),
         options = options.value()]() -> Result<QJsonValue> {
            if (auto done = write_whole_file(path.resolved, bytes, options, path.requested); !done)
                return Error{done.error()};
            return QJsonValue();
        },
        std::move(reply));
}

std::unique_ptr<HostService> init_fs_plugin() { return std::make_unique<FsService>(); }

}  // namespace velnor::shell
