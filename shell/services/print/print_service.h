#pragma once

#include <memory>

#include "host_service.h"

namespace velnor::shell {

class FsService;

// "print": the calling window's page on paper, laid out by its print style. `save_pdf` renders it
// as a PDF by the engine and writes the bytes to "path" by the file-system service's scope and
// whole-or-refused rule; `print` opens the system's print dialog for it (printing to a file works
// without a printer) and answers true once printed, false when the dialog is cancelled.
class PrintService : public PageCommandService {
  public:
    explicit PrintService(const FsService& fs);

    [[nodiscard]] std::string name() const override { return "print"; }

  private:
    void save_pdf(App& app, const ServiceCall& call, CommandReply reply) const;
    static void print(App& app, const ServiceCall& call, CommandReply reply);

    const FsService& fs_;
};

std::unique_ptr<PrintService> init_print_plugin(const FsService& fs);

}  // namespace velnor::shell
