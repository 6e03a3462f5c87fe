/*
 * Builds the running application, routes calls from pages and ends the program in order. The
 * constructor attaches the services first and then collects their page scripts, together with a
 * bridge script that carries a key made anew for each run. A page call comes back through
 * handle_page_call, which checks it against that key and the command authority, then passes it to
 * the program's own handler or to a service. Exit and restart both go through exit_app, which lets
 * the listed windows' pages finish before the event loop ends.
 */
#include "app.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <memory>
#include <utility>

#include "app_page.h"
#include "app_window.h"
#include "builtin_script.h"
#include "fatal.h"

namespace velnor::shell {
namespace {

// Runs before the page's own scripts and in the same JavaScript world, so these can use what it
// defines. Subframes are left out, so a framed document is not handed the bridge or its key.
QWebEngineScript document_script(const QString& name, const QString& source) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

}  // namespace

App::App(config::AppContext context, StateRegistry states,
         std::vector<std::unique_ptr<HostService>> services, CommandHandler command_handler,
         SetupStep setup, QStringList arguments, QWebEngineProfile* profile, PagePorts page_ports)
    : context_(std::move(context)),
      states_(std::move(states)),
      services_(std::move(services)),
      command_handler_(std::move(command_handler)),
      setup_(std::move(setup)),
      arguments_(std::move(arguments)),
      profile_(profile),
      page_ports_(page_ports),
      ipc_invoke_key_(QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()) {
    // services_ is already complete here, so find_service also finds a service whose attach has
    // not run yet; only the earlier ones are attached.
    for (auto& service : services_) {
        if (const auto* commands = dynamic_cast<const PageCommandService*>(service.get()))
            page_command_services_.emplace(service->name(), commands);
        service->attach(*this);
    }
    // Comes after the loop, so services are asked for their scripts only once attached, and needs
    // ipc_invoke_key_ to be set.
    page_scripts_ = std::make_unique<PageScripts>(profile_, make_page_scripts());
}

App::~App() {
    // Views and pages go before the profile they use, so storage is flushed cleanly.
    auto windows = windows_.all();
    // `windows` is a copy, because each AppWindow removes itself from windows_ as it is deleted.
    // The two lists must share no window, or it would be deleted twice.
    windows.insert(windows.end(), windows_.prepared().begin(), windows_.prepared().end());
    for (AppWindow* w : windows) delete w;
    delete profile_;
}

QList<QWebEngineScript> App::make_page_scripts() const {
    QList<QWebEngineScript> scripts{document_script(
        "velnor-bridge",
        read_builtin_script(":/qtwebchannel/qwebchannel.js") + "\n" +
            read_builtin_script(":/velnor/bridge/bridge.js")
                .replace("__VELNOR_IPC_INVOKE_KEY__", QString::fromStdString(ipc_invoke_key_)))};
    // Counts on across services, so names stay distinct: service "a" with two scripts and "b" with
    // one give velnor-a-0, velnor-a-1 and velnor-b-2.
    int n = 0;
    for (const auto& service : services_)
        for (const QString& source : service->page_scripts())
            scripts.append(document_script(
                QString("velnor-%1-%2").arg(QString::fromStdString(service->name())).arg(n++),
                source));
    return scripts;
}

void App::set_page_zoom(double factor) {
    // Kept as well as applied: a new window reads it when it makes its view, and each window again
    // after every page load.
    page_zoom_ = factor;
    for (const auto* list : {&windows_.all(), &windows_.prepared()})
        for (AppWindow* window : *list) window->view()->setZoomFactor(factor);
}

void App::handle_page_call(PageCall call, CommandReply reply) {
    const PageCallContext check{ipc_invoke_key_, context_.command_authority,
                                [this](std::string_view service, std::string_view command) {
                                    const auto it = page_command_services_.find(service);
                                    return it != page_command_services_.end() &&
                                           it->second->has_command(command);
                                }};
    CallDecision decision = decide_page_call(check, call);
    switch (decision.route) {
        case CallRoute::Drop:
            return;
        case CallRoute::Reject:
            reply(Error{decision.error});
            return;
        case CallRoute::OwnCommand:
            // The handler gets `reply` by reference and must leave it unused when it returns
            // false, since the not-found error is then sent through it.
            if (!command_handler_ ||
                !command_handler_(*this, decision.command, call.args, call.window_label, reply))
                reply(Error{not_found_text(decision.command)});
            return;
        case CallRoute::Service: {
            ServiceCall service_call{decision.command,   call.args,
                                     call.window_label,  std::move(decision.grants),
                                     call.page_channels, call.document};
            // The lookup is not checked again: it relies on this route being chosen only for a
            // service name that is in the map.
            page_command_services_.find(decision.service)
                ->second->invoke(*this, service_call, std::move(reply));
            return;
        }
    }
}

Result<void> App::run_setup() {
    if (!setup_) return {};
    // setup_ is emptied before the step runs, so a further call, even one from within the step,
    // returns success without running it again.
    return std::exchange(setup_, nullptr)(*this);
}

void App::exit_app(int code) {
    // Pages keep what is typed but not yet sent when they hear pagehide. Torn down with the
    // program, a busy renderer need not get to run that, so every page runs it first and the
    // program ends once all have answered, or after a short wait at most.
    constexpr int kPageHideWaitMs = 2000;
    // Shared, because the page callbacks and the timer use these after this function has returned.
    auto open_pages = std::make_shared<int>(0);
    auto ended = std::make_shared<bool>(false);
    // Reached from the last answer and from the timer; whichever comes first ends the loop and the
    // other does nothing. With three windows the count falls from 3 to 0, and if one page stays
    // silent it stops at 1 and the timer ends the program after 2000 ms.
    auto end = [ended, code] {
        if (!std::exchange(*ended, true)) QCoreApplication::exit(code);
    };
    for (AppWindow* window : windows_.all()) {
        ++*open_pages;
        window->page()->runJavaScript(
            QStringLiteral(
                "window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false }))"),
            QWebEngineScript::MainWorld, [open_pages, end](const QVariant&) {
                if (--*open_pages == 0) end();
            });
    }
    // With no listed window no answer would ever come, so the loop ends without the wait.
    if (*open_pages == 0) return end();
    QTimer::singleShot(kPageHideWaitMs, this, end);
}

void App::request_restart() {
    // run_app reads this after the event loop has ended and the App is deleted only later, then
    // starts the successor.
    restart_requested_ = true;
    exit_app(0);
}

}  // namespace velnor::shell
