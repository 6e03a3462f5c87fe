/*
 * Serves the commands that read and write whole text files once the scope has admitted the path.
 * Arguments and the call's grants are read on the calling thread; following links, deciding and
 * touching the file are left to a closure given to reply_from_worker. That closure holds values
 * and shared pointers, not the service or the App, so it does not depend on their lifetime. attach
 * has to run before the first command, because the global scope is compiled once from the records
 * and resolver it stores.
 */
#include "fs_service.h"

#include <mutex>

#include "app.h"
#include "call_args.h"
#include "path_argument.h"
#include "text_files.h"
#include "worker_reply.h"

namespace velnor::shell {
namespace {

// The scope records of the grants that let the call through (the service's own global
// scope is compiled once, apart).
std::vector<config::ScopeRecord> grant_scope_records(App& app, const ServiceCall& call) {
    // A grant without a scope id, or with an id that has no record, adds nothing, so the result
    // may be empty; admit then uses the global scope alone.
    std::vector<config::ScopeRecord> records;
    const config::CommandAuthority& authority = app.context().command_authority;
    for (const auto& grant : call.grants) {
        if (!grant.scope_id) continue;
        if (auto it = authority.command_scopes.find(*grant.scope_id);
            it != authority.command_scopes.end())
            records.push_back(it->second);
    }
    return records;
}

// Its errors name `options` as a whole.
Result<WriteOptions> read_write_options(const CallArgs& args) {
    const CallArgs options = args.members_of("options", "options");
    WriteOptions result;
    // Each key is paired with a pointer to its field in `result`, and a flag absent from the call
    // leaves that field at its default.
    for (auto [key, field] :
         {std::pair{"append", &result.append}, std::pair{"create", &result.create},
          std::pair{"createNew", &result.create_new}}) {
        auto value = options.optional_flag(key);
        if (!value) return Error{value.error()};
        if (*value) *field = **value;
    }
    return result;
}

}  // namespace

// The configured global scope: its folders are resolved (links followed) once, on the
// first call's worker.
struct FsService::ConfiguredScope {
    std::vector<config::ScopeRecord> records;
    BaseDirectoryResolver resolve;
    std::once_flag once;
    CompiledScope compiled;

    // Several workers may arrive first together: call_once lets one compile while the others wait.
    // Afterwards `compiled` no longer changes, so the returned reference can be read without a
    // lock. Records added after that point have no effect.
    const CompiledScope& compiled_once() {
        std::call_once(once, [this] { compiled = compile_scope(records, resolve); });
        return compiled;
    }
};

// The handlers capture `this`, so the service must outlive every dispatch of its commands.
FsService::FsService(BaseDirectoryResolver resolve)
    : resolve_(std::move(resolve)), configured_(std::make_shared<ConfiguredScope>()) {
    add_command("read_text_file", [this](App& app, const ServiceCall& call, CommandReply reply) {
        read_text_file(app, call, std::move(reply));
    });
    add_command("write_text_file", [this](App& app, const ServiceCall& call, CommandReply reply) {
        write_text_file(app, call, std::move(reply));
    });
}

void FsService::attach(App& app) {
    // A resolver given to the constructor is kept; otherwise one is made from the configured
    // identifier, or from the built-in one when that is empty.
    if (!resolve_) {
        std::string identifier = app.context().configuration.identifier;
        if (identifier.empty()) identifier = config::kIdentifier;
        resolve_ = system_base_directories(std::move(identifier));
    }
    configured_->resolve = resolve_;
    const config::CommandAuthority& authority = app.context().command_authority;
    if (auto it = authority.global_scopes.find(name()); it != authority.global_scopes.end())
        configured_->records.push_back(it->second);
}

Result<std::pair<QString, FsService::Admission>> FsService::admit(App& app,
                                                                  const ServiceCall& call) const {
    auto requested = read_path_argument(call.command, call.args, resolve_);
    if (!requested) return Error{requested.error()};
    // The closure copies the grant records now, while the App and the call are at hand, and leaves
    // the link resolution in compile_scope and authorize for when it is invoked.
    Admission decide = [global_scope = configured_, scope = scope_, resolve = resolve_,
                        extra = grant_scope_records(app, call),
                        path = requested.value()]() -> Result<QString> {
        // Without grant scopes the shared compiled global scope is used directly, with no copy per
        // call.
        if (extra.empty()) return scope->authorize(path, global_scope->compiled_once());
        // Grant scopes are compiled afresh for each call and the global lists are appended. The
        // allow lists add up, while a global deny still refuses a path that a grant allows.
        CompiledScope configured = compile_scope(extra, resolve);
        const CompiledScope& global = global_scope->compiled_once();
        configured.allow.insert(configured.allow.end(), global.allow.begin(), global.allow.end());
        configured.deny.insert(configured.deny.end(), global.deny.begin(), global.deny.end());
        return scope->authorize(path, configured);
    };
    return std::pair{requested.value(), std::move(decide)};
}

void FsService::read_text_file(App& app, const ServiceCall& call, CommandReply reply) const {
    auto path = admit(app, call);
    if (!path) return reply(Error{path.error()});
    reply_from_worker(
        [path = std::move(path).value()]() -> Result<QJsonValue> {
            // The admission is run here and its resolved path is the one opened; the path as
            // requested only goes along as the second argument.
            auto resolved = path.second();
            if (!resolved) return Error{resolved.error()};
            auto bytes = read_whole_file(resolved.value(), path.first);
            if (!bytes) return Error{bytes.error()};
            // Bytes that are not valid UTF-8 turn into replacement characters in the text sent
            // back.
            return QJsonValue(QString::fromUtf8(bytes.value()));
        },
        std::move(reply));
}

// The contents, the options and the path are checked in that order, and the first bad one is
// replied without starting a worker.
void FsService::write_text_file(App& app, const ServiceCall& call, CommandReply reply) const {
    const CallArgs args = call.arguments();
    auto contents = args.text("contents");
    if (!contents) return reply(Error{contents.error()});
    auto options = read_write_options(args);
    if (!options) return reply(Error{options.error()});
    auto path = admit(app, call);
    if (!path) return reply(Error{path.error()});
    reply_from_worker(
        [path = std::move(path).value(), bytes = contents->toUtf8(),
         options = options.value()]() -> Result<QJsonValue> {
            auto resolved = path.second();
            if (!resolved) return Error{resolved.error()};
            if (auto done = write_whole_file(resolved.value(), bytes, options, path.first); !done)
                return Error{done.error()};
            // A successful write is answered with JSON null.
            return QJsonValue();
        },
        std::move(reply));
}

std::unique_ptr<FsService> init_fs_plugin() { return std::make_unique<FsService>(); }

}  // namespace velnor::shell
