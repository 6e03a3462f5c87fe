#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <map>
#include <set>

#include "call_args.h"
#include "result.h"

namespace velnor::shell {

// The page storage's keys of the work the notes service has not taken yet, with their texts, as
// the host keeps them on disk: the engine writes page storage out seconds after a change, so a
// kill or power loss in between would lose what the page already called saved.
using JournalEntries = std::map<QString, QString>;

// One write of the journal: the texts to hold from now on, and the names of every key that stays.
struct JournalChange {
    JournalEntries put;
    std::set<QString> keep;
};

// The journal after `change`: the kept keys with their texts, `put` over them.
JournalEntries apply_journal_change(const JournalEntries& entries, const JournalChange& change);

// The bytes of the journal file: one JSON object from key to text.
QByteArray journal_bytes(const JournalEntries& entries);
// The entries of a journal file; anything but an object of texts holds none (the file is only
// ever replaced whole, so that is a file someone else wrote).
JournalEntries parse_journal(const QByteArray& bytes);

QJsonObject journal_object(const JournalEntries& entries);
// The change of a "write" call: `put` an object of texts, `keep` a list of texts.
[[nodiscard]] Result<JournalChange> read_journal_change(const CallArgs& args);

}  // namespace velnor::shell
