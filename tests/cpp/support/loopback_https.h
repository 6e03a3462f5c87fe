#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QString>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

namespace velnor::test_support {

// A certificate authority and a server certificate for 127.0.0.1, made by openssl for
// one test run and thrown away with it.
struct TestCertificates {
    QSslCertificate ca;
    QSslCertificate server;
    QSslKey server_key;
};
std::optional<TestCertificates> make_test_certificates(const QString& folder, std::string& error);

// What the server answers on one path.
struct CannedReply {
    int status = 200;
    QByteArray body;
    QString body_file;  // streamed from this file instead of `body` when set
    QList<QPair<QByteArray, QByteArray>> headers;
    bool send_length = true;
    qint64 close_after = -1;  // body bytes after which the connection closes; -1: all
    bool hang = false;        // after `close_after` bytes the connection stays open, silent
    int delay_ms = 0;         // before the answer starts
};

inline CannedReply canned(int status, QByteArray body = {}) {
    CannedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

struct LoggedRequest {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
};

// An HTTPS server on loopback in this process's event loop, with a log of what it was asked.
class LoopbackHttps : public QObject {
    Q_OBJECT
  public:
    explicit LoopbackHttps(const TestCertificates& certificates);

    [[nodiscard]] QString url(const QString& path) const;
    void route(const QByteArray& path, CannedReply reply) { routes_[path] = std::move(reply); }

    std::vector<LoggedRequest> log;

  private:
    void serve(QSslSocket* socket);

    QSslServer server_;
    QMap<QByteArray, CannedReply> routes_;
};

}  // namespace velnor::test_support
