#include "app_builder.h"

#include <linux/close_range.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <cstdio>

#include "accessibility/page_accessibility.h"
#include "accessibility/screen_reader_focus.h"
#include "allocator_settings.h"
#include "app_origin.h"
#include "app_window.h"
#include "asset_scheme_handler.h"
#include "builtin/builtin_services.h"
#include "engine_switches.h"
#include "executable_path.h"
#include "fatal.h"
#include "paths/base_directory_resolver.h"
#include "program_options.h"
#include "quit_on_signal.h"
#include "scene_graph.h"
#include "spelling/spelling_dictionaries.h"
#include "window_icon.h"

namespace velnor::shell {

AppBuilder::AppBuilder(int& argc, char** argv) : argc_(argc), argv_(argv) {}

QStringList raw_arguments(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    return args;
}

namespace {

Result<QWebEngineProfile*> make_profile(const std::string& identifier,
                                        const assets::AssetTable& assets) {
    const auto folder = app_local_data_folder(identifier);
    if (!folder) return Error{"cannot name the web profile's folder: " + folder.error()};
    const QString& root = folder.value();
    // The storage path must be absolute: a relative one silently stops localStorage from
    // persisting in Qt 6.4.
    const QString storage = QDir(root).absoluteFilePath("webview");
    if (!QDir().mkpath(storage)) return Error{"cannot create " + storage.toStdString()};
    for (const QString& dir : {root, storage})
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto* profile = new QWebEngineProfile(QStringLiteral("velnor"), qApp);
    profile->setPersistentStoragePath(storage);
    profile->setCachePath(QDir(root).absoluteFilePath("cache"));
    profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    profile->installUrlSchemeHandler(kAppScheme, new AssetSchemeHandler(assets, profile));
    // The attachment preview shows PDFs in a frame; without the engine's own viewer a framed
    // PDF would turn into a download instead.
    profile->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    profile->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    // No window shows a page's icon: fetching and decoding the 512-pixel icon of every page
    // would only hold memory for the whole run.
    profile->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    return profile;
}

// Qt 6.4 hands every open descriptor to a detached child; the successor must not inherit
// the X connection or the old sockets.
Result<void> start_successor(const QStringList& arguments) {
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    // A restart is the user's own start: not a logon start that hides "main", nor one for a
    // quick note.
    QProcess successor;
    successor.setProgram(executable_path());
    successor.setArguments(without_program_options(arguments));
    if (!successor.startDetached())
        return Error{"cannot start " + successor.program().toStdString() + ": " +
                     successor.errorString().toStdString()};
    return {};
}

}  // namespace

Result<std::unique_ptr<App>> build_app(AppBuilder builder, config::AppContext context) {
    // Read before anything can replace the program file (an update does).
    (void)executable_path();
    const QStringList arguments = raw_arguments(builder.argc_, builder.argv_);
    for (auto& service : builder.services_) service->before_gui(arguments);

    register_app_scheme();
    apply_allocator_settings();
    apply_engine_switches();
    apply_spelling_dictionary_folder();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto* application = new QApplication(builder.argc_, builder.argv_);
    application->setApplicationName(QString::fromStdString(*context.configuration.product_name));
    application->setApplicationVersion(QString::fromStdString(*context.configuration.version));
    application->setDesktopFileName(QString::fromStdString(context.configuration.identifier));
    // Hidden and closed windows never end the program; only an explicit exit does.
    application->setQuitOnLastWindowClosed(false);
    quit_on_termination_signals(application);
    // Asked here, not earlier: a second start has ended before this, and the question goes over
    // the application's own session-bus connection, which Qt's accessibility bridge shares.
    apply_page_accessibility();
    install_screen_reader_focus(*application);
    // Before the profile: the engine reads the scene graph's back end when it starts.
    apply_scene_graph_choice();

    auto profile = make_profile(context.configuration.identifier, *context.asset_provider);
    if (!profile) return Error{profile.error()};

    for (auto& service : builtin_services()) builder.services_.push_back(std::move(service));
    return std::make_unique<App>(std::move(context), std::move(builder.states_),
                                 std::move(builder.services_), std::move(builder.command_handler_),
                                 std::move(builder.setup_), arguments, *profile,
                                 builder.page_ports_);
}

int run_app(std::unique_ptr<App> app) {
    App* raw = app.get();
    QTimer::singleShot(0, raw, [raw] {
        for (const auto& settings : raw->context().configuration.app.window_list)
            if (settings.create) new AppWindow(*raw, settings);
        if (auto done = raw->run_setup(); !done) fatal("Failed to setup app: " + done.error());
        // Every window takes it (without it window managers and task lists show a generic one).
        // Set once the windows exist, while their first pages load: decoding its sizes would
        // hold those up by a few milliseconds.
        QTimer::singleShot(0, raw, [raw] {
            if (const auto& icon = raw->context().default_icon)
                qApp->setWindowIcon(program_window_icon(*icon));
        });
    });
    const int code = QApplication::exec();
    const bool restart = raw->restart_requested();
    const QStringList arguments = raw->arguments();
    app.reset();
    // Deleting the application shuts the engine down in order: page storage that the
    // profile's end handed to the engine's threads is on disk before the process ends,
    // and before a successor can open the same storage.
    delete qApp;
    if (restart) {
        withdraw_page_accessibility();
        if (auto started = start_successor(arguments); !started) {
            std::fprintf(stderr, "Velnor could not restart: %s\n", started.error().c_str());
            return 1;
        }
    }
    return code;
}

}  // namespace velnor::shell
