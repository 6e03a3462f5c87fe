#pragma once

#include <memory>
#include <optional>

#include "dialog_backend.h"
#include "host_service.h"
#include "page_ports.h"
#include "services/fs/fs_scope.h"

namespace velnor::shell {

// "dialog": open and save dialogs, whose picks the file-system service then admits for the
// rest of the run, and message boxes; its page script routes window.alert here, and the
// pages' window.confirm and window.prompt come here from the host.
class DialogService : public PageCommandService, public PageDialogs {
  public:
    // Picks widen `picks` for the rest of the run; without it they admit nothing.
    DialogService(std::unique_ptr<DialogBackend> backend, std::shared_ptr<ScopeWidening> picks);

    [[nodiscard]] std::string name() const override { return "dialog"; }
    [[nodiscard]] std::vector<QString> page_scripts() const override;

    [[nodiscard]] bool confirm_for_page(QWidget* parent, const QString& message) override;
    [[nodiscard]] std::optional<QString> prompt_for_page(QWidget* parent, const QString& message,
                                                         const QString& default_text) override;
    // Where the page script does not reach (a frame, or a page before the script ran).
    void alert_for_page(QWidget* parent, const QString& message) override;

    // Every download a page starts asks the user where to save it; cancelled, it is
    // dropped.
    void attach(App& app) override;

  private:
    void pick(App& app, const ServiceCall& call, FileDialogKind kind, CommandReply reply);
    void message(App& app, const ServiceCall& call, CommandReply reply);
    // Every file dialog goes through here, which makes a save's proposed name one the dialog
    // keeps.
    void show_file_dialog(FileDialogRequest request, QWidget* parent,
                          DialogBackend::FilesAnswer done);
    // The save dialog, answered before this returns.
    [[nodiscard]] std::optional<QString> save_path_now(QWidget* parent, const QString& suggested);

    std::unique_ptr<DialogBackend> backend_;
    std::shared_ptr<ScopeWidening> picks_;
};

// Without a backend, Qt's own dialogs.
std::unique_ptr<DialogService> init_dialog_plugin(std::shared_ptr<ScopeWidening> picks,
                                                  std::unique_ptr<DialogBackend> backend = nullptr);

}  // namespace velnor::shell
