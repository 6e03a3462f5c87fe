#pragma once

#include <memory>

#include "dialog_backend.h"
#include "host_service.h"

namespace velnor::shell {

// "dialog": open and save dialogs, whose picks the file-system service then admits for the
// rest of the run, and message boxes; its page script routes window.alert and
// window.confirm here.
class DialogService : public CommandTableService {
  public:
    explicit DialogService(std::unique_ptr<DialogBackend> backend);

    [[nodiscard]] std::string name() const override { return "dialog"; }
    [[nodiscard]] std::vector<QString> page_scripts() const override;

  private:
    void pick(App& app, const ServiceCall& call, FileDialogKind kind, CommandReply reply);
    void message(App& app, const ServiceCall& call, MessageButtons buttons, CommandReply reply);

    std::unique_ptr<DialogBackend> backend_;
};

// Qt's dialogs; when VELNOR_TEST_DIALOG_ANSWERS names a file, its scripted answers instead.
std::unique_ptr<HostService> init_dialog_plugin();
std::unique_ptr<HostService> init_dialog_plugin(std::unique_ptr<DialogBackend> backend);

}  // namespace velnor::shell
