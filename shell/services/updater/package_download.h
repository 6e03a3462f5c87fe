#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "minisign.h"
#include "package_install.h"
#include "result.h"

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace velnor::shell {

// One package download: the bytes stream into the install's temporary file and the hash,
// progress goes to `on_event`, and only a package whose signature holds is committed.
// `done` runs once, after the rename or with the reason nothing was installed; the object
// deletes itself then.
class PackageDownload : public QObject {
    Q_OBJECT
  public:
    using EventSink = std::function<void(const QJsonObject& event)>;
    using Done = std::function<void(Result<void>)>;

    static void start(QNetworkAccessManager& network, const QNetworkRequest& request,
                      std::unique_ptr<PackageInstall> install, MinisignKey key,
                      MinisignSignature signature, EventSink on_event, Done done);

  private:
    PackageDownload(std::unique_ptr<PackageInstall> install, MinisignKey key,
                    MinisignSignature signature, EventSink on_event, Done done);
    void on_headers();
    void on_bytes();
    void on_finished();
    Result<void> verify_and_commit();
    void finish(Result<void> result);

    QPointer<QNetworkReply> reply_;
    std::unique_ptr<PackageInstall> install_;
    MinisignKey key_;
    MinisignSignature signature_;
    MinisignHasher hasher_;
    EventSink on_event_;
    Done done_;
    std::vector<char> buffer_;
    bool started_ = false;
    std::optional<std::string> failure_;
};

}  // namespace velnor::shell
