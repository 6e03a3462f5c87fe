#include "bridge_endpoint.h"

#include <QPointer>
#include <QWebEnginePage>

#include "app.h"
#include "page_channels.h"

namespace velnor::shell {
namespace {

// Ids are unique across every page of the run, so a stale id never names a newer document.
uint64_t next_document_id() {
    static uint64_t last = 0;
    return ++last;
}

}  // namespace

BridgeEndpoint::BridgeEndpoint(App& app, std::string window_label, QWebEnginePage* page)
    : QObject(page), app_(app), window_label_(std::move(window_label)), page_(page) {}

BridgeEndpoint::~BridgeEndpoint() { app_.events().drop_endpoint(this); }

void BridgeEndpoint::deliver_event(uint64_t document, QJsonObject message) {
    if (document != document_) return;
    message.insert("document", static_cast<qint64>(document));
    emit event(message);
}

qint64 BridgeEndpoint::begin_document(const QString& run_key) {
    if (run_key.toStdString() != app_.ipc_invoke_key()) return 0;
    document_ = next_document_id();
    app_.events().drop_endpoint(this);
    return static_cast<qint64>(document_);
}

void BridgeEndpoint::invoke(const QString& run_key, qint64 document, int id, const QString& key,
                            const QJsonValue& args) {
    // A call still on its way from a document that has gone has nobody to answer.
    if (document_ == 0 || static_cast<uint64_t>(document) != document_) return;
    PageCall call{run_key.toStdString(),
                  key.toStdString(),
                  args,
                  window_label_,
                  page_->url(),
                  page_->findChild<PageChannels*>(),
                  document_};
    QPointer<BridgeEndpoint> self(this);
    app_.handle_page_call(
        std::move(call), [self, document = document_, id](Result<QJsonValue> result) {
            // The page went away, or loaded another document, before the answer.
            if (!self || self->document_ != document) return;
            QJsonObject message{
                {"document", static_cast<qint64>(document)}, {"id", id}, {"ok", result.ok()}};
            if (result.ok())
                message.insert("value", result.value());
            else
                message.insert("error", QString::fromStdString(result.error()));
            emit self->reply(message);
        });
}

}  // namespace velnor::shell
