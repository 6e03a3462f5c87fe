#pragma once

#include <memory>
#include <optional>

#include "dialog_backend.h"
#include "host_service.h"

namespace velnor::shell {

// "dialog": open and save dialogs, whose picks the file-system service then admits for the
// rest of the run, and message boxes; its page script routes window.alert here, and the
// pages' window.confirm comes here from the host.
class DialogService : public CommandTableService {
  public:
    explicit DialogService(std::unique_ptr<DialogBackend> backend);

    [[nodiscard]] std::string name() const override { return "dialog"; }
    [[nodiscard]] std::vector<QString> page_scripts() const override;

    // The page's own window.confirm: a box with OK and Cancel, answered before this returns
    // (the page waits for it). A box that cannot be shown answers Cancel.
    [[nodiscard]] bool confirm_for_page(QWidget* parent, const QString& message);

    // Every download a page starts asks the user where to save it; cancelled, it is
    // dropped.
    void attach(App& app) override;

  private:
    void pick(App& app, const ServiceCall& call, FileDialogKind kind, CommandReply reply);
    void message(App& app, const ServiceCall& call, MessageButtons buttons, CommandReply reply);
    // The save dialog, answered before this returns.
    [[nodiscard]] std::optional<QString> save_path_now(QWidget* parent, const QString& suggested);

    std::unique_ptr<DialogBackend> backend_;
};

// Without a backend, Qt's own dialogs.
std::unique_ptr<HostService> init_dialog_plugin(std::unique_ptr<DialogBackend> backend = nullptr);

}  // namespace velnor::shell
