#include "unsent_journal.h"

#include <QJsonDocument>

namespace velnor::shell {

JournalEntries apply_journal_change(const JournalEntries& entries, const JournalChange& change) {
    JournalEntries next;
    for (const auto& [key, text] : entries)
        if (change.keep.contains(key)) next.emplace(key, text);
    for (const auto& [key, text] : change.put) next.insert_or_assign(key, text);
    return next;
}

QJsonObject journal_object(const JournalEntries& entries) {
    QJsonObject object;
    for (const auto& [key, text] : entries) object.insert(key, text);
    return object;
}

QByteArray journal_bytes(const JournalEntries& entries) {
    return QJsonDocument(journal_object(entries)).toJson(QJsonDocument::Compact);
}

JournalEntries parse_journal(const QByteArray& bytes) {
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject()) return {};
    const QJsonObject object = document.object();
    JournalEntries entries;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) return {};
        entries.emplace(it.key(), it.value().toString());
    }
    return entries;
}

Result<JournalChange> read_journal_change(const CallArgs& args) {
    JournalChange change;
    const QJsonValue put = args.value("put");
    if (!put.isUndefined() && !put.isNull()) {
        if (!put.isObject()) return args.invalid("put", "invalid type: expected a map of strings");
        const QJsonObject object = put.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isString())
                return args.invalid("put", "invalid type: expected a map of strings");
            change.put.emplace(it.key(), it.value().toString());
        }
    }
    auto keep = args.optional_texts("keep");
    if (!keep) return Error{keep.error()};
    if (*keep)
        for (const QString& key : **keep) change.keep.insert(key);
    for (const auto& [key, text] : change.put) change.keep.insert(key);
    return change;
}

}  // namespace velnor::shell
