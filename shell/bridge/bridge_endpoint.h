#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <string>

class QWebEnginePage;

namespace velnor::shell {

class App;

// The host end of one page's channel. The page's window label is fixed when the page is
// made, so a call can never claim another window.
class BridgeEndpoint : public QObject {
    Q_OBJECT
  public:
    BridgeEndpoint(App& app, std::string window_label, QWebEnginePage* page);
    ~BridgeEndpoint() override;

    [[nodiscard]] const std::string& window_label() const { return window_label_; }
    void deliver_event(const QJsonObject& message);

    // Called by the page script: `id` pairs the answer with the page's promise.
    Q_INVOKABLE void invoke(const QString& run_key, int id, const QString& key,
                            const QJsonValue& args);

  signals:
    // {id, ok, value} or {id, ok: false, error}
    void reply(const QJsonObject& message);
    // {event, id, handler, payload}
    void event(const QJsonObject& message);

  private:
    App& app_;
    std::string window_label_;
    QWebEnginePage* page_;
};

}  // namespace velnor::shell
