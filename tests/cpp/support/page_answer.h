#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QJsonValue>
#include <memory>
#include <optional>
#include <string>

#include "app.h"

namespace velnor::test_support {

// What a page gets back from one call.
struct Answer {
    int replies = 0;
    std::optional<QJsonValue> value;
    std::optional<std::string> error;
};

// Sends `key` from the main window's page as the bridge would; the answer fills in later.
inline std::shared_ptr<Answer> start_page_call(shell::App& app, const std::string& key,
                                               const QJsonObject& args,
                                               shell::PageChannels* channels = nullptr) {
    auto answer = std::make_shared<Answer>();
    app.handle_page_call(shell::PageCall{app.ipc_invoke_key(), key, args, "main",
                                         QUrl("velnor://app/index.html"), channels},
                         [answer](Result<QJsonValue> result) {
                             ++answer->replies;
                             if (result.ok())
                                 answer->value = result.value();
                             else
                                 answer->error = result.error();
                         });
    return answer;
}

// Runs the event loop until `done` holds; a generous limit only keeps a broken test from
// hanging the run.
template <typename Done>
bool spin_until(Done done, int limit_ms = 20000) {
    QDeadlineTimer limit(limit_ms);
    while (!done() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace velnor::test_support
