#include "page_channels.h"

#include <QWebEnginePage>
#include <string>

#include "host_service.h"

namespace velnor::shell {
namespace {

constexpr QLatin1String kChannelPrefix("__CHANNEL__:");

}  // namespace

Result<int> parse_channel_argument(const QJsonValue& argument) {
    const QString text = argument.toString();
    if (!text.startsWith(kChannelPrefix)) return Error{"expected a channel"};
    bool ok = false;
    const int id = text.mid(kChannelPrefix.size()).toInt(&ok);
    if (!ok || id <= 0) return Error{"expected a channel"};
    return id;
}

PageChannels::PageChannels(QWebEnginePage* page) : QObject(page) {
    // A new document starts with no channels; the old one's stop here.
    connect(page, &QWebEnginePage::loadStarted, this, [this] { ++document_; });
}

Result<PageChannel> PageChannels::open(const QJsonValue& argument) {
    auto id = parse_channel_argument(argument);
    if (!id) return Error{id.error()};
    return PageChannel(this, document_, *id);
}

bool PageChannel::is_open() const { return channels_ && channels_->document_ == document_; }

bool PageChannel::send(const QJsonValue& payload) const {
    if (!is_open()) return false;
    emit channels_->message(QJsonObject{{"channel", id_}, {"payload", payload}});
    return true;
}

Result<PageChannel> ServiceCall::channel(const QJsonValue& argument) const {
    if (!page_channels) return Error{"this caller has no channels"};
    return page_channels->open(argument);
}

}  // namespace velnor::shell
