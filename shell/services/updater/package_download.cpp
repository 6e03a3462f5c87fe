/*
 * Streams an update package into a PackageInstall and commits it once its signature has been
 * verified. The reply's signals drive the object: headers decide whether the answer is usable,
 * bytes are written and hashed in the order they arrive, and the finished signal runs the closing
 * checks. A failure on the way is kept in `failure_` before the reply is aborted, and
 * `on_finished` turns it into the result. Every outcome it reports goes through `finish`, which
 * drops the install and schedules the object's deletion.
 */
#include "package_download.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace velnor::shell {
namespace {

// What one read takes from the socket buffer; the reply keeps no more than this in memory.
constexpr qint64 kChunkBytes = 256 * 1024;

}  // namespace

PackageDownload::PackageDownload(std::unique_ptr<PackageInstall> install, MinisignKey key,
                                 MinisignSignature signature, EventSink on_event, Done done)
    : install_(std::move(install)),
      key_(key),
      signature_(std::move(signature)),
      on_event_(std::move(on_event)),
      done_(std::move(done)),
      buffer_(size_t(kChunkBytes)) {}

void PackageDownload::start(QNetworkAccessManager& network, const QNetworkRequest& request,
                            std::unique_ptr<PackageInstall> install, MinisignKey key,
                            MinisignSignature signature, EventSink on_event, Done done) {
    auto* download = new PackageDownload(std::move(install), key, std::move(signature),
                                         std::move(on_event), std::move(done));
    // The network manager owns the download and the download owns the reply, so destroying the
    // manager ends both and removes an uncommitted temporary file.
    download->setParent(&network);
    QNetworkReply* reply = network.get(request);
    reply->setParent(download);
    reply->setReadBufferSize(kChunkBytes);
    download->reply_ = reply;
    connect(reply, &QNetworkReply::metaDataChanged, download, &PackageDownload::on_headers);
    connect(reply, &QNetworkReply::readyRead, download, &PackageDownload::on_bytes);
    connect(reply, &QNetworkReply::finished, download, &PackageDownload::on_finished);
}

void PackageDownload::on_headers() {
    // Headers can be announced more than once, and `on_bytes` calls this too; `started_` keeps
    // "Started" to a single event.
    if (started_ || !reply_) return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return;  // a redirect's headers come first
    const int code = status.toInt();
    // Other 3xx answers are passed over as well: a final 304 leaves `started_` false, so
    // `on_finished` reports a download without an answer.
    if (code >= 300 && code < 400) return;
    if (code < 200 || code >= 300) {
        // The reason is set before `abort`, because aborting emits `finished` and `on_finished`
        // looks at `failure_` first.
        failure_ = "The update download failed with HTTP status " + std::to_string(code) + ".";
        reply_->abort();
        return;
    }
    started_ = true;
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    // A server that sends no Content-Length gives a null here, so the receiver must cope with an
    // unknown total.
    QJsonObject data{
        {"contentLength", length.isValid() ? QJsonValue(length.toDouble()) : QJsonValue()}};
    on_event_(QJsonObject{{"event", "Started"}, {"data", data}});
}

void PackageDownload::on_bytes() {
    if (!reply_ || failure_) return;
    if (!started_) on_headers();
    if (!started_) return;
    // Reads until the buffer is empty, since data left behind may get no further `readyRead`. Zero
    // means nothing is waiting and a negative value means end or error; both are left to
    // `on_finished`.
    for (;;) {
        const qint64 got = reply_->read(buffer_.data(), qint64(buffer_.size()));
        if (got <= 0) return;
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(buffer_.data()),
                                             size_t(got));
        if (auto written = install_->write(bytes); !written) {
            failure_ = written.error();
            reply_->abort();
            return;
        }
        // A legacy signature covers the file itself, so hashing would be wasted;
        // `verify_and_commit` reads the file back instead.
        if (signature_.algorithm == MinisignAlgorithm::Prehashed) hasher_.update(bytes);
        // Each event carries the size of its own chunk, not a running total: reads of 1000 and 500
        // bytes send 1000 and then 500.
        on_event_(QJsonObject{{"event", "Progress"},
                              {"data", QJsonObject{{"chunkLength", double(got)}}}});
    }
}

void PackageDownload::on_finished() {
    if (!reply_) return;
    // Takes in what is still buffered before any check. This can itself fail on a write, which is
    // why `failure_` is tested after it.
    if (!failure_ && reply_->error() == QNetworkReply::NoError) on_bytes();
    if (failure_) return finish(Error{*failure_});
    // Only the transfer timeout cancels a download without a failure of its own.
    if (reply_->error() == QNetworkReply::OperationCanceledError)
        return finish(Error{"The update download stalled: no data came for " +
                            std::to_string(reply_->request().transferTimeout()) + " ms."});
    if (reply_->error() != QNetworkReply::NoError)
        return finish(Error{"The update download failed: " + reply_->errorString().toStdString()});
    if (!started_) return finish(Error{"The update download ended without an answer."});
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    // Compares the announced length with the bytes written: 1000 announced and 600 written is
    // reported as ended early, without reaching the signature check. With no announced length the
    // signature alone decides.
    if (length.isValid() && uint64_t(length.toLongLong()) != install_->size())
        return finish(Error{"The update download ended early."});
    on_event_(QJsonObject{{"event", "Finished"}});
    finish(verify_and_commit());
}

Result<void> PackageDownload::verify_and_commit() {
    Result<void> verified = signature_.algorithm == MinisignAlgorithm::Prehashed
                                ? verify_minisign_digest(key_, signature_, hasher_.finish())
                                : install_->read_all([this](std::span<const uint8_t> bytes) {
                                      return verify_minisign_message(key_, signature_, bytes);
                                  });
    if (!verified) return verified;
    return install_->commit();
}

void PackageDownload::finish(Result<void> result) {
    // The temporary file goes before the caller hears of a failure.
    install_.reset();
    // Moving `done_` out leaves nothing to call a second time, and `deleteLater` keeps the object
    // alive while the reply's signal is still being handled.
    Done done = std::move(done_);
    deleteLater();
    if (done) done(std::move(result));
}

}  // namespace velnor::shell
