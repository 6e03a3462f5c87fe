#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "global_shortcut_backend.h"
#include "host_service.h"

namespace velnor::shell {

// "global-shortcut": system-wide key combinations, each with its own handler. Pages call
// none of its commands; the program registers through it.
class GlobalShortcutService : public HostService {
  public:
    using Handler = std::function<void(App&, const Shortcut&, ShortcutState)>;

    // Without a backend, attach takes the system's own.
    explicit GlobalShortcutService(std::unique_ptr<GlobalShortcutBackend> backend = nullptr);

    [[nodiscard]] std::string name() const override { return "global-shortcut"; }
    void attach(App& app) override;

    // The handler hears every press and release of the combination until it is
    // unregistered. Fails when the combination is taken, by this program or another.
    [[nodiscard]] Result<void> register_shortcut(const Shortcut& shortcut, Handler handler);
    [[nodiscard]] Result<void> unregister_shortcut(const Shortcut& shortcut);
    [[nodiscard]] bool is_registered(const Shortcut& shortcut) const;

  private:
    void on_key(const Shortcut& shortcut, ShortcutState state);

    App* app_ = nullptr;
    std::unique_ptr<GlobalShortcutBackend> backend_;
    std::string unavailable_;  // why there is no backend
    std::map<Shortcut, Handler> handlers_;
};

std::unique_ptr<GlobalShortcutService> init_global_shortcut_plugin(
    std::unique_ptr<GlobalShortcutBackend> backend = nullptr);

}  // namespace velnor::shell
