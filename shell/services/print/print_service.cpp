#include "print_service.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app.h"
#include "app_page.h"
#include "app_window.h"
#include "services/fs/fs_service.h"
#include "services/fs/text_files.h"
#include "services/fs/worker_reply.h"

namespace velnor::shell {
namespace {

// A4 with the margins a printed letter has; the page's print style lays out the rest.
QPageLayout paper_layout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

Result<AppWindow*> calling_window(App& app, const ServiceCall& call) {
    AppWindow* window = app.windows().find_window(call.window_label);
    if (!window) return Error{"the window " + call.window_label + " is gone"};
    return window;
}

}  // namespace

PrintService::PrintService(const FsService& fs) : fs_(fs) {
    add_command("save_pdf", [this](App& app, const ServiceCall& call, CommandReply reply) {
        save_pdf(app, call, std::move(reply));
    });
    add_command("print", [](App& app, const ServiceCall& call, CommandReply reply) {
        print(app, call, std::move(reply));
    });
}

void PrintService::save_pdf(App& app, const ServiceCall& call, CommandReply reply) const {
    auto window = calling_window(app, call);
    if (!window) return reply(Error{window.error()});
    auto path = fs_.admit(app, call);
    if (!path) return reply(Error{path.error()});
    window.value()->page()->printToPdf(
        [path = std::move(path).value(), reply = std::move(reply)](const QByteArray& bytes) {
            // The engine gives no reason, only no bytes.
            if (bytes.isEmpty()) return reply(Error{"the page could not be laid out as a PDF"});
            reply_from_worker(
                [path, bytes]() -> Result<QJsonValue> {
                    auto resolved = path.second();
                    if (!resolved) return Error{resolved.error()};
                    if (auto done =
                            write_whole_file(resolved.value(), bytes, WriteOptions{}, path.first);
                        !done)
                        return Error{done.error()};
                    return QJsonValue();
                },
                reply);
        },
        paper_layout());
}

// The dialog is open without a loop of its own, so the program goes on serving its pages; the
// printer lives until the engine has printed on it.
void PrintService::print(App& app, const ServiceCall& call, CommandReply reply) {
    auto window = calling_window(app, call);
    if (!window) return reply(Error{window.error()});
    QWebEngineView* view = window.value()->view();
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(paper_layout());
    auto* dialog = new QPrintDialog(printer.get(), window.value());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, view, [view, printer, reply](int result) {
        if (result != QDialog::Accepted) return reply(QJsonValue(false));
        QObject::connect(
            view, &QWebEngineView::printFinished, view,
            [printer, reply](bool printed) {
                if (!printed) return reply(Error{"the page could not be printed"});
                reply(QJsonValue(true));
            },
            Qt::SingleShotConnection);
        view->print(printer.get());
    });
    dialog->open();
}

std::unique_ptr<PrintService> init_print_plugin(const FsService& fs) {
    return std::make_unique<PrintService>(fs);
}

}  // namespace velnor::shell
