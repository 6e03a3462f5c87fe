#pragma once

#include <memory>

#include "host_service.h"
#include "url_opener.h"

namespace velnor::shell {

// "shell": the one way an address leaves the program for the system's default handler
// (browser, mail client, dialler). Its `open` command, its page script (links with target
// "_blank") and the pages' own link clicks all come here.
class OpenerService : public PageCommandService, public UrlOpener {
  public:
    // Without an opener, the system's own.
    explicit OpenerService(std::unique_ptr<UrlOpener> system = nullptr);

    [[nodiscard]] std::string name() const override { return "shell"; }
    [[nodiscard]] std::vector<QString> page_scripts() const override;

    // Hands the address on as it is; callers check it with is_openable_url first.
    Result<void> open_url(const QUrl& url) override;

  private:
    std::unique_ptr<UrlOpener> system_;
};

std::unique_ptr<OpenerService> init_shell_plugin(std::unique_ptr<UrlOpener> system = nullptr);

}  // namespace velnor::shell
