#include "single_instance_service.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cstdio>

#include "app.h"
#include "fatal.h"
#include "hand_over.h"
#include "launch_feedback.h"
#include "local_frame.h"
#include "paths/runtime_folder.h"

namespace velnor::shell {
namespace {

constexpr const char* kName = "com.velnor.desktop";
constexpr int kHandOverTimeoutMs = 10000;

QString socket_path(const QString& folder) { return folder + "/" + kName + ".sock"; }
QString lock_path(const QString& folder) { return folder + "/" + kName + ".lock"; }

// True when the running instance took the arguments and answered.
bool hand_over(const QString& folder, const QStringList& arguments) {
    QLocalSocket socket;
    socket.connectToServer(socket_path(folder));
    if (!socket.waitForConnected(1000)) return false;
    socket.write(frame_message(encode_hand_over({arguments, QDir::currentPath()})));
    if (!socket.waitForBytesWritten(1000)) return false;
    return read_frame_blocking(socket, kHandOverTimeoutMs).has_value();
}

}  // namespace

SingleInstanceService::SingleInstanceService(SecondInstanceCallback callback)
    : callback_(std::move(callback)) {}

SingleInstanceService::~SingleInstanceService() { release(); }

void SingleInstanceService::before_gui(const QStringList& arguments) {
    auto folder = runtime_folder();
    if (!folder) fatal("Velnor cannot start: " + folder.error());
    if (!folder->refusal.empty()) std::fprintf(stderr, "%s\n", folder->refusal.c_str());
    folder_ = folder->path;
    lock_ = std::make_unique<QLockFile>(lock_path(folder_));
    // Never stale by age: only a lock whose process is gone is taken over.
    lock_->setStaleLockTime(0);
    QElapsedTimer waited;
    waited.start();
    while (!lock_->tryLock(0)) {
        // A lock that cannot even be written is no other instance: say so at once.
        if (lock_->error() == QLockFile::PermissionError)
            fatal("Velnor cannot start: cannot write its lock file " +
                  lock_path(folder_).toStdString());
        {
            // Blocking socket calls need an application object, but no GUI.
            int argc = 0;
            QCoreApplication probe(argc, nullptr);
            if (hand_over(folder_, arguments)) {
                end_launch_feedback(qgetenv("DESKTOP_STARTUP_ID"));
                std::_Exit(0);
            }
        }
        if (waited.elapsed() > kHandOverTimeoutMs)
            fatal("another Velnor instance holds " + lock_path(folder_).toStdString() +
                  " but does not answer");
        QThread::msleep(100);  // the first instance is still starting up
    }
}

void SingleInstanceService::attach(App& app) {
    QLocalServer::removeServer(socket_path(folder_));  // left by an instance that was killed
    server_ = new QLocalServer(&app);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socket_path(folder_)))
        fatal("cannot listen on " + socket_path(folder_).toStdString() + ": " +
              server_->errorString().toStdString());
    serve(app);
}

void SingleInstanceService::serve(App& app) {
    QObject::connect(server_, &QLocalServer::newConnection, server_, [this, &app] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket,
                             [this, &app, socket, buffer] {
                                 *buffer += socket->readAll();
                                 auto frame = take_frame(*buffer);
                                 if (!frame) return;
                                 const HandOver hand_over = decode_hand_over(*frame);
                                 if (callback_) callback_(app, hand_over.args, hand_over.cwd);
                                 socket->write(frame_message("ok"));
                                 socket->disconnectFromServer();
                             });
        }
    });
}

void SingleInstanceService::release() {
    if (server_) {
        server_->close();
        server_ = nullptr;
    }
    if (lock_) lock_->unlock();
}

std::unique_ptr<HostService> init_single_instance_plugin(SecondInstanceCallback callback) {
    return std::make_unique<SingleInstanceService>(std::move(callback));
}

}  // namespace velnor::shell
