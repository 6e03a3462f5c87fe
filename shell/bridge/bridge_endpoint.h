#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <cstdint>
#include <string>

class QWebEnginePage;

namespace velnor::shell {

class App;

// The host end of one page's channel. The page's window label is fixed when the page is
// made, so a call can never claim another window. Each document the page loads gets an
// id when its bridge connects; calls, replies, listeners and events carry it, so nothing
// meant for an earlier document reaches the current one.
class BridgeEndpoint : public QObject {
    Q_OBJECT
  public:
    BridgeEndpoint(App& app, std::string window_label, QWebEnginePage* page);
    ~BridgeEndpoint() override;

    [[nodiscard]] const std::string& window_label() const { return window_label_; }
    // The id of the document that connected last; 0 before the first.
    [[nodiscard]] uint64_t document() const { return document_; }
    // Sent only while `document` is still the page's document.
    void deliver_event(uint64_t document, QJsonObject message);

    // Called by the bridge of a new document before its first call: the document's id, or
    // 0 (which no call can use) without the run's key. The listeners of earlier documents
    // go; a refused navigation or a history change makes no new document and keeps them.
    Q_INVOKABLE qint64 begin_document(const QString& run_key);
    // Called by the page script: `id` pairs the answer with the page's promise.
    Q_INVOKABLE void invoke(const QString& run_key, qint64 document, int id, const QString& key,
                            const QJsonValue& args);

  signals:
    // {document, id, ok, value} or {document, id, ok: false, error}
    void reply(const QJsonObject& message);
    // {document, event, id, handler, payload}
    void event(const QJsonObject& message);

  private:
    App& app_;
    std::string window_label_;
    QWebEnginePage* page_;
    uint64_t document_ = 0;
};

}  // namespace velnor::shell
