#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <cstdint>

#include "result.h"

class QWebEnginePage;

namespace velnor::shell {

class PageChannels;

// One channel a page passed to a command: messages go to the document that made the call,
// in the order they are sent, and nowhere once that document has gone.
class PageChannel {
  public:
    // Answers false once the document has gone (the page navigated, reloaded or closed).
    bool send(const QJsonValue& payload) const;
    [[nodiscard]] bool is_open() const;
    [[nodiscard]] int id() const { return id_; }

  private:
    friend class PageChannels;
    PageChannel(PageChannels* channels, uint64_t document, int id)
        : channels_(channels), document_(document), id_(id) {}

    QPointer<PageChannels> channels_;
    uint64_t document_ = 0;
    int id_ = 0;
};

// The host end of one page's channels, beside its bridge endpoint on the web channel.
class PageChannels : public QObject {
    Q_OBJECT
  public:
    explicit PageChannels(QWebEnginePage* page);

    // The channel named by a command argument ("__CHANNEL__:<id>", as the page script
    // serialises it), bound to the page's current document.
    Result<PageChannel> open(const QJsonValue& argument);

  signals:
    // {channel, payload}
    void message(const QJsonObject& message);

  private:
    friend class PageChannel;
    uint64_t document_ = 1;
};

// The channel id in a command argument.
Result<int> parse_channel_argument(const QJsonValue& argument);

}  // namespace velnor::shell
