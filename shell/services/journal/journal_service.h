#pragma once

#include <QString>
#include <memory>
#include <string>

#include "files/serial_writer.h"
#include "host_service.h"
#include "services/page_storage/page_storage_service.h"
#include "unsent_journal.h"

namespace velnor::shell {

// The file of the journal in the program's data folder, beside the web profile.
inline constexpr char kJournalFileName[] = "unsent-journal.json";
// Far above what the page storage can hold (10 MiB of UTF-16, up to three bytes a character).
inline constexpr qint64 kMaxJournalBytes = 64ll * 1024 * 1024;

// Keeps the pages' unsent work on disk the moment they store it: "write" answers once the
// journal file has been replaced and synced, "entries" gives what it holds, so that a start
// can put back what the engine had not written out yet.
class JournalService : public PageCommandService {
  public:
    JournalService();
    std::string name() const override { return "journal"; }
    void attach(App& app) override;

  private:
    void write(const ServiceCall& call, CommandReply reply);

    QString path_;
    PageStorageService* page_storage_ = nullptr;
    JournalEntries entries_;
    std::unique_ptr<SerialWriter> writer_;
};

std::unique_ptr<HostService> init_journal_plugin();

}  // namespace velnor::shell
