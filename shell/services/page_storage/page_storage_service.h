#pragma once

#include <memory>
#include <string>

#include "host_service.h"
#include "page_storage_watch.h"

namespace velnor::shell {

// The event every page hears when the folder of its storage turns unable or able again to take
// writes; its payload is what "plugin:page-storage|status" answers.
inline constexpr char kPageStorageEvent[] = "page-storage";

// Tells the pages whether what they store reaches the disk: the engine takes every write into
// memory and fails to write it out on a full or read-only file system without a word.
class PageStorageService : public PageCommandService {
  public:
    PageStorageService();
    std::string name() const override { return "page-storage"; }
    void attach(App& app) override;

    // What the host's own writes into the data folder met (the journal's): the folder's room
    // is judged by them too.
    void write_failed(std::string reason) { watch_->write_failed(std::move(reason)); }
    void write_succeeded() { watch_->write_succeeded(); }

  private:
    std::unique_ptr<PageStorageWatch> watch_;
};

std::unique_ptr<HostService> init_page_storage_plugin();

}  // namespace velnor::shell
