/*
 * Serves canned replies over HTTPS on a free loopback port, with certificates made by the openssl
 * program. Each connection carries one request: serve() collects its head, logs it, looks its path
 * up in `routes_` and, after the reply's delay, hands the socket to answer(). That function writes
 * the body piece by piece as the socket drains. Everything runs on the owning thread's event loop,
 * so a client on the same thread must not block while it waits.
 */
#include "loopback_https.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <memory>

namespace velnor::test_support {
namespace {

// Both the largest single read and the backlog above which answer() stops feeding, so roughly two
// chunks are queued at most.
constexpr qint64 kChunk = 256 * 1024;

bool run_openssl(const QString& folder, const QStringList& args, std::string& error) {
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start("openssl", args);
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        error = "openssl " + args.join(' ').toStdString() + ": " +
                openssl.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// An unreadable file gives empty bytes, which turn into a null certificate or key that
// make_test_certificates() then rejects.
QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
    }
}

// Writes the head, then feeds the body as the socket drains, so a large package never sits
// in memory.
void answer(QSslSocket* socket, const CannedReply& reply) {
    std::unique_ptr<QIODevice> body;
    if (!reply.body_file.isEmpty())
        body = std::make_unique<QFile>(reply.body_file);
    else
        body = std::make_unique<QBuffer>();
    // The data has to be set before open(), since QBuffer ignores setData() while it is open.
    if (auto* buffer = dynamic_cast<QBuffer*>(body.get())) buffer->setData(reply.body);
    body->open(QIODevice::ReadOnly);

    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reason(reply.status) +
                      "\r\nConnection: close\r\n";
    // A 204 has no body, so it gets no length. Otherwise the full size is announced even if
    // `close_after` cuts the body short, which is how a client can notice the loss.
    if (reply.send_length && reply.status != 204)
        head += "Content-Length: " + QByteArray::number(body->size()) + "\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    socket->write(head + "\r\n");

    // A negative `close_after` means no cut; 0 sends the head alone.
    const qint64 limit = reply.close_after >= 0 ? reply.close_after : body->size();
    // The lambda is copied into the connection below and also called directly, so both copies need
    // to share one count.
    auto sent = std::make_shared<qint64>(0);
    QIODevice* source = body.release();
    // The socket now owns the body and frees it when it is deleted.
    source->setParent(socket);
    const bool hang = reply.hang;
    // Sends one chunk per call. Each encrypted write that leaves the socket calls it again, until
    // the limit is reached. With `hang` it then sends nothing more and leaves the connection open.
    auto pump = [socket, source, sent, limit, hang] {
        if (socket->bytesToWrite() + socket->encryptedBytesToWrite() > kChunk) return;
        const QByteArray chunk = source->read(std::min(kChunk, limit - *sent));
        *sent += chunk.size();
        if (!chunk.isEmpty()) socket->write(chunk);
        // Closing waits for what is still buffered to go out first.
        if ((chunk.isEmpty() || *sent >= limit) && !hang) socket->disconnectFromHost();
    };
    QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, pump);
    pump();
}

}  // namespace

std::optional<TestCertificates> make_test_certificates(const QString& folder, std::string& error) {
    // `-nodes` leaves the keys unencrypted, so Qt can load them without a passphrase.
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    QFile extensions(folder + "/server.ext");
    if (!extensions.open(QIODevice::WriteOnly)) return std::nullopt;
    extensions.write(
        "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
        "extendedKeyUsage=serverAuth\n");
    extensions.close();
    // The order matters: the last command signs the server's request with the CA made by the
    // first. The chain stops at the first failure, leaving its message in `error`.
    if (!run_openssl(folder,
                     QStringList{"req", "-x509"} + ec +
                         QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                                     "/CN=Velnor Test CA"},
                     error) ||
        !run_openssl(folder,
                     QStringList{"req"} + ec +
                         QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj",
                                     "/CN=127.0.0.1"},
                     error) ||
        !run_openssl(
            folder,
            {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
             "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext"},
            error))
        return std::nullopt;
    TestCertificates made;
    made.ca = QSslCertificate(read_file(folder + "/ca.pem"));
    made.server = QSslCertificate(read_file(folder + "/server.pem"));
    made.server_key = QSslKey(read_file(folder + "/server.key"), QSsl::Ec);
    if (made.ca.isNull() || made.server.isNull() || made.server_key.isNull()) {
        error = "openssl made certificates Qt cannot read";
        return std::nullopt;
    }
    return made;
}

LoopbackHttps::LoopbackHttps(const TestCertificates& certificates) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificates.server);
    tls.setPrivateKey(certificates.server_key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(tls);
    // Port 0 lets the system choose a free port, which url() reads back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QSslServer::pendingConnectionAvailable, this, [this] {
        // One signal can stand for several waiting connections, hence the loop.
        while (server_.hasPendingConnections())
            serve(static_cast<QSslSocket*>(server_.nextPendingConnection()));
    });
}

QString LoopbackHttps::url(const QString& path) const {
    return QString("https://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

void LoopbackHttps::serve(QSslSocket* socket) {
    // Shared by successive readyRead calls, because a request's head may arrive in pieces.
    auto request = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
        if (request->endsWith("\r\n\r\n")) return;  // one request per connection
        request->append(socket->readAll());
        if (!request->contains("\r\n\r\n")) return;
        const QList<QByteArray> lines = request->left(request->indexOf("\r\n\r\n")).split('\n');
        LoggedRequest logged;
        // `GET /package HTTP/1.1` gives the method `GET` and the path `/package`; value() yields
        // empty bytes where a part is absent.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        logged.method = first.value(0);
        logged.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // Header names are stored in lower case, so tests look them up as `accept`, however
            // the client wrote them.
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                logged.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                      lines[i].mid(colon + 1).trimmed());
        }
        log.push_back(logged);
        *request = "\r\n\r\n";

        const CannedReply reply = routes_.value(logged.path, canned(404, "no route"));
        // With the socket as context, the timer is dropped if the client disconnects during the
        // delay and the socket is deleted.
        QTimer::singleShot(reply.delay_ms, socket, [socket, reply] { answer(socket, reply); });
    });
}

}  // namespace velnor::test_support
