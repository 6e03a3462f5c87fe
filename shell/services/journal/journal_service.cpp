#include "journal_service.h"

#include <QDir>

#include "app.h"
#include "files/bounded_read.h"
#include "files/leftover_temporaries.h"
#include "files/replace_file.h"
#include "paths/base_directory_resolver.h"

namespace velnor::shell {

JournalService::JournalService() {
    add_command("entries", [this](App&, const ServiceCall&, CommandReply reply) {
        reply(QJsonValue(journal_object(entries_)));
    });
    add_command("write", [this](App&, const ServiceCall& call, CommandReply reply) {
        write(call, std::move(reply));
    });
}

void JournalService::attach(App& app) {
    writer_ = std::make_unique<SerialWriter>("velnor-journal");
    page_storage_ = app.find_service<PageStorageService>();
    const auto folder = app_local_data_folder(app.context().configuration.identifier);
    if (!folder) return;
    path_ = QDir(*folder).absoluteFilePath(kJournalFileName);
    // Services attach once this start holds the single-instance lock: no other write is on.
    (void)remove_leftover_temporaries(*folder, {kJournalFileName},
                                      std::chrono::system_clock::now() - kLeftoverAge);
    const BoundedRead read = read_regular_file(path_, kMaxJournalBytes);
    if (read.bytes) entries_ = parse_journal(*read.bytes);
}

void JournalService::write(const ServiceCall& call, CommandReply reply) {
    auto change = read_journal_change(call.arguments());
    if (!change) {
        reply(Error{change.error()});
        return;
    }
    if (path_.isEmpty()) {
        reply(Error{"cannot write the journal: the data folder has no name"});
        return;
    }
    JournalEntries next = apply_journal_change(entries_, *change);
    const bool same = next == entries_;
    entries_ = std::move(next);
    // Even an unchanged journal answers behind the writes before it, so that an answer always
    // means that everything asked for until then is on disk.
    SerialWriter::Write work = [] { return Result<void>(); };
    if (!same)
        work = [path = path_, bytes = journal_bytes(entries_)] {
            return replace_file(path, bytes);
        };
    writer_->post(
        std::move(work), [this, same, reply = std::move(reply)](const Result<void>& outcome) {
            if (!outcome) {
                if (page_storage_) page_storage_->write_failed(outcome.error());
                reply(Error{"cannot write " + path_.toStdString() + ": " + outcome.error()});
                return;
            }
            if (page_storage_ && !same) page_storage_->write_succeeded();
            reply(QJsonValue());
        });
}

std::unique_ptr<HostService> init_journal_plugin() { return std::make_unique<JournalService>(); }

}  // namespace velnor::shell
