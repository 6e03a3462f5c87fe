#include "bridge_endpoint.h"

#include <QPointer>
#include <QWebEnginePage>

#include "app.h"
#include "page_channels.h"

namespace velnor::shell {

BridgeEndpoint::BridgeEndpoint(App& app, std::string window_label, QWebEnginePage* page)
    : QObject(page), app_(app), window_label_(std::move(window_label)), page_(page) {
    // A page that navigates away takes its listeners with it.
    connect(page, &QWebEnginePage::loadStarted, this,
            [this] { app_.events().drop_endpoint(this); });
}

BridgeEndpoint::~BridgeEndpoint() { app_.events().drop_endpoint(this); }

void BridgeEndpoint::deliver_event(const QJsonObject& message) { emit event(message); }

void BridgeEndpoint::invoke(const QString& run_key, int id, const QString& key,
                            const QJsonValue& args) {
    PageCall call{run_key.toStdString(),
                  key.toStdString(),
                  args,
                  window_label_,
                  window_label_,
                  page_->url(),
                  page_->findChild<PageChannels*>()};
    QPointer<BridgeEndpoint> self(this);
    app_.handle_page_call(std::move(call), [self, id](Result<QJsonValue> result) {
        if (!self) return;  // the page went away before the answer
        QJsonObject message{{"id", id}, {"ok", result.ok()}};
        if (result.ok())
            message.insert("value", result.value());
        else
            message.insert("error", QString::fromStdString(result.error()));
        emit self->reply(message);
    });
}

}  // namespace velnor::shell
