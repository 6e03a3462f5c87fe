#include "dialog_service.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include "app.h"
#include "app_page.h"
#include "app_window.h"
#include "builtin_script.h"
#include "dialog_requests.h"
#include "proposed_name.h"
#include "qt_dialog_backend.h"

namespace velnor::shell {
namespace {

PickDepth depth_of(const FileDialogRequest& request) {
    if (!request.directory) return PickDepth::Path;
    return request.recursive ? PickDepth::Recursive : PickDepth::DirectEntries;
}

// Shows a dialog through `show` and waits for its answer in a local loop: the engine's own
// dialogs and a download's save path must be answered before the caller goes on. A loop
// ended without an answer (the program exits meanwhile) gives `unanswered`; an answer that
// comes after that finds nobody waiting.
template <typename Answer, typename Show>
Answer answered_now(Answer unanswered, Show show) {
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    auto answer = std::make_shared<std::optional<Answer>>();
    show([answer, waiting](Answer given) {
        *answer = std::move(given);
        if (waiting) waiting->quit();
    });
    if (!answer->has_value()) loop.exec();
    return answer->has_value() ? std::move(**answer) : std::move(unanswered);
}

}  // namespace

DialogService::DialogService(std::unique_ptr<DialogBackend> backend,
                             std::shared_ptr<ScopeWidening> picks)
    : backend_(std::move(backend)), picks_(std::move(picks)) {
    add_command("open", [this](App& app, const ServiceCall& call, CommandReply reply) {
        pick(app, call, FileDialogKind::Open, std::move(reply));
    });
    add_command("save", [this](App& app, const ServiceCall& call, CommandReply reply) {
        pick(app, call, FileDialogKind::Save, std::move(reply));
    });
    add_command("message", [this](App& app, const ServiceCall& call, CommandReply reply) {
        message(app, call, std::move(reply));
    });
}

std::vector<QString> DialogService::page_scripts() const {
    return {read_builtin_script(":/velnor/services/dialog/dialog_script.js")};
}

void DialogService::pick(App& app, const ServiceCall& call, FileDialogKind kind,
                         CommandReply reply) {
    auto request = read_file_dialog_request(kind, call.arguments());
    if (!request) return reply(Error{request.error()});
    const FileDialogRequest asked = request.value();
    auto answer = [picks = picks_, asked,
                   reply = std::move(reply)](Result<std::optional<QStringList>> picked) {
        if (!picked) return reply(Error{picked.error()});
        if (!picked.value() || picked.value()->isEmpty()) return reply(QJsonValue());
        const QStringList& paths = *picked.value();
        if (picks)
            for (const QString& path : paths) picks->allow_picked(path, depth_of(asked));
        if (asked.multiple) return reply(QJsonValue(QJsonArray::fromStringList(paths)));
        reply(QJsonValue(paths.front()));
    };
    show_file_dialog(asked, app.windows().find_window(call.window_label), std::move(answer));
}

void DialogService::message(App& app, const ServiceCall& call, CommandReply reply) {
    auto request = read_message_request(call.arguments(), QCoreApplication::applicationName());
    if (!request) return reply(Error{request.error()});
    backend_->show_message(request.value(), app.windows().find_window(call.window_label),
                           [reply = std::move(reply)](Result<MessageAnswer> answer) {
                               if (!answer) return reply(Error{answer.error()});
                               reply(QJsonValue());
                           });
}

void DialogService::show_file_dialog(FileDialogRequest request, QWidget* parent,
                                     DialogBackend::FilesAnswer done) {
    if (request.kind == FileDialogKind::Save)
        request.default_path = dialog_safe_proposed_path(request.default_path);
    backend_->pick_files(request, parent, std::move(done));
}

std::optional<QString> DialogService::save_path_now(QWidget* parent, const QString& suggested) {
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.default_path = suggested;
    return answered_now<std::optional<QString>>(std::nullopt, [&](auto answer) {
        show_file_dialog(request, parent, [answer](Result<std::optional<QStringList>> picked) {
            if (!picked.ok() || !picked.value() || picked.value()->isEmpty())
                return answer(std::nullopt);
            answer(picked.value()->front());
        });
    });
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
    return answered_now(false, [&](auto answer) {
        backend_->show_message(request, parent, [answer](Result<MessageAnswer> clicked) {
            answer(clicked.ok() && clicked.value() == MessageAnswer::Ok);
        });
    });
}

std::optional<QString> DialogService::prompt_for_page(QWidget* parent, const QString& message,
                                                      const QString& default_text) {
    const TextRequest request{QCoreApplication::applicationName(), message, default_text};
    return answered_now<std::optional<QString>>(std::nullopt, [&](auto answer) {
        backend_->ask_text(request, parent, [answer](Result<std::optional<QString>> text) {
            answer(text.ok() ? text.value() : std::nullopt);
        });
    });
}

void DialogService::alert_for_page(QWidget* parent, const QString& message) {
    MessageRequest request;
    request.title = QCoreApplication::applicationName();
    request.message = message;
    // The page only waits for the box to close; what closed it does not matter.
    (void)answered_now(true, [&](auto answer) {
        backend_->show_message(request, parent, [answer](Result<MessageAnswer>) { answer(true); });
    });
}

std::unique_ptr<DialogService> init_dialog_plugin(std::shared_ptr<ScopeWidening> picks,
                                                  std::unique_ptr<DialogBackend> backend) {
    return std::make_unique<DialogService>(backend ? std::move(backend) : make_qt_dialog_backend(),
                                           std::move(picks));
}

}  // namespace velnor::shell
