#include "dialog_service.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include "app.h"
#include "app_page.h"
#include "app_window.h"
#include "builtin_script.h"
#include "dialog_requests.h"
#include "fatal.h"
#include "qt_dialog_backend.h"
#include "services/fs/fs_service.h"

namespace velnor::shell {
namespace {

PickDepth depth_of(const FileDialogRequest& request) {
    if (!request.directory) return PickDepth::Path;
    return request.recursive ? PickDepth::Recursive : PickDepth::DirectEntries;
}

}  // namespace

DialogService::DialogService(std::unique_ptr<DialogBackend> backend)
    : backend_(std::move(backend)) {
    add_command("open", [this](App& app, const ServiceCall& call, CommandReply reply) {
        pick(app, call, FileDialogKind::Open, std::move(reply));
    });
    add_command("save", [this](App& app, const ServiceCall& call, CommandReply reply) {
        pick(app, call, FileDialogKind::Save, std::move(reply));
    });
    add_command("message", [this](App& app, const ServiceCall& call, CommandReply reply) {
        message(app, call, MessageButtons::Ok, std::move(reply));
    });
    add_command("confirm", [this](App& app, const ServiceCall& call, CommandReply reply) {
        message(app, call, MessageButtons::OkCancel, std::move(reply));
    });
}

std::vector<QString> DialogService::page_scripts() const {
    return {read_builtin_script(":/velnor/services/dialog/dialog_script.js")};
}

void DialogService::pick(App& app, const ServiceCall& call, FileDialogKind kind,
                         CommandReply reply) {
    const char* command = kind == FileDialogKind::Save ? "save" : "open";
    auto request = read_file_dialog_request(kind, command, call.args);
    if (!request) return reply(Error{request.error()});
    // Picks join the file-system service's list only when that service is registered.
    FsService* fs = app.find_service<FsService>();
    const FileDialogRequest asked = request.value();
    backend_->pick_files(
        asked, app.windows().find_window(call.window_label),
        [fs, asked, reply = std::move(reply)](Result<std::optional<QStringList>> picked) {
            if (!picked) return reply(Error{picked.error()});
            if (!picked.value() || picked.value()->isEmpty()) return reply(QJsonValue());
            const QStringList& paths = *picked.value();
            if (fs)
                for (const QString& path : paths) fs->scope().allow_picked(path, depth_of(asked));
            if (asked.multiple) return reply(QJsonValue(QJsonArray::fromStringList(paths)));
            reply(QJsonValue(paths.front()));
        });
}

void DialogService::message(App& app, const ServiceCall& call, MessageButtons buttons,
                            CommandReply reply) {
    const char* command = buttons == MessageButtons::Ok ? "message" : "confirm";
    auto request =
        read_message_request(buttons, command, call.args, QCoreApplication::applicationName());
    if (!request) return reply(Error{request.error()});
    backend_->show_message(request.value(), app.windows().find_window(call.window_label),
                           [buttons, reply = std::move(reply)](Result<MessageAnswer> answer) {
                               if (!answer) return reply(Error{answer.error()});
                               if (buttons == MessageButtons::Ok) return reply(QJsonValue());
                               reply(QJsonValue(answer.value() == MessageAnswer::Ok));
                           });
}

std::optional<QString> DialogService::save_path_now(QWidget* parent, const QString& suggested) {
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.default_path = suggested;
    QEventLoop loop;
    std::optional<std::optional<QString>> chosen;
    backend_->pick_files(request, parent, [&](Result<std::optional<QStringList>> picked) {
        chosen.emplace();
        if (picked.ok() && picked.value() && !picked.value()->isEmpty())
            *chosen = picked.value()->front();
        loop.quit();
    });
    if (!chosen) loop.exec();
    return *chosen;
}

void DialogService::attach(App& app) {
    QObject::connect(app.profile(), &QWebEngineProfile::downloadRequested, &app,
                     [this, &app](QWebEngineDownloadRequest* download) {
                         // Only the program's own pages start downloads; each is answered before
                         // the signal returns, as the engine requires.
                         AppWindow* window = nullptr;
                         for (AppWindow* w : app.windows().all())
                             if (w->page() == download->page()) window = w;
                         const auto path = save_path_now(window, download->suggestedFileName());
                         if (!path) return download->cancel();
                         const QFileInfo target(*path);
                         download->setDownloadDirectory(target.absolutePath());
                         download->setDownloadFileName(target.fileName());
                         download->accept();
                     });
}

bool DialogService::confirm_for_page(QWidget* parent, const QString& message) {
    MessageRequest request;
    request.title = QCoreApplication::applicationName();
    request.message = message;
    request.buttons = MessageButtons::OkCancel;
    QEventLoop loop;
    std::optional<bool> confirmed;
    backend_->show_message(request, parent, [&](Result<MessageAnswer> answer) {
        confirmed = answer.ok() && answer.value() == MessageAnswer::Ok;
        loop.quit();
    });
    if (!confirmed) loop.exec();
    return *confirmed;
}

std::unique_ptr<HostService> init_dialog_plugin(std::unique_ptr<DialogBackend> backend) {
    return std::make_unique<DialogService>(backend ? std::move(backend) : make_qt_dialog_backend());
}

}  // namespace velnor::shell
