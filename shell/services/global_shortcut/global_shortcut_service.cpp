#include "global_shortcut_service.h"

namespace velnor::shell {

GlobalShortcutService::GlobalShortcutService(std::unique_ptr<GlobalShortcutBackend> backend)
    : backend_(std::move(backend)) {}

void GlobalShortcutService::attach(App& app) {
    app_ = &app;
    if (!backend_) {
        auto system = make_system_shortcut_backend();
        if (system)
            backend_ = std::move(system).value();
        else
            unavailable_ = system.error();
    }
    if (backend_)
        backend_->set_listener(
            [this](const Shortcut& shortcut, ShortcutState state) { on_key(shortcut, state); });
}

Result<void> GlobalShortcutService::register_shortcut(const Shortcut& shortcut, Handler handler) {
    if (!backend_)
        return Error{unavailable_.empty() ? "global shortcuts are not set up yet" : unavailable_};
    if (is_registered(shortcut)) return already_registered_error(shortcut);
    if (auto grabbed = backend_->grab(shortcut); !grabbed) return grabbed;
    handlers_.emplace(shortcut, std::move(handler));
    return {};
}

Result<void> GlobalShortcutService::unregister_shortcut(const Shortcut& shortcut) {
    if (!is_registered(shortcut))
        return Error{"HotKey is not registered: " + shortcut_display_text(shortcut)};
    backend_->ungrab(shortcut);
    handlers_.erase(shortcut);
    return {};
}

bool GlobalShortcutService::is_registered(const Shortcut& shortcut) const {
    return handlers_.count(shortcut) != 0;
}

void GlobalShortcutService::on_key(const Shortcut& shortcut, ShortcutState state) {
    auto it = handlers_.find(shortcut);
    if (it == handlers_.end() || !app_) return;
    // A copy, since the handler may unregister its own shortcut.
    const Handler handler = it->second;
    handler(*app_, shortcut, state);
}

std::unique_ptr<GlobalShortcutService> init_global_shortcut_plugin(
    std::unique_ptr<GlobalShortcutBackend> backend) {
    return std::make_unique<GlobalShortcutService>(std::move(backend));
}

}  // namespace velnor::shell
