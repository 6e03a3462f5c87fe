// Prints what an update costs: checking the signature of a 100 MB package, and its download,
// check and install from a loopback HTTPS server, with the growth of resident memory.
//   build/tests/bench/updater/velnor_bench_updater [megabytes]
#include <time.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app.h"
#include "app_context.h"
#include "asset_table.h"
#include "bridge/page_channels.h"
#include "loopback_https.h"
#include "services/updater/minisign.h"
#include "services/updater/updater_service.h"

using namespace velnor;

namespace {

// Compares the field with the first word of each line and skips the rest of a line that does not
// match, so the name must carry its colon. A line "VmRSS:   51200 kB" asked for as "VmRSS:" gives
// 51200. A field that is not there gives -1.
long status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    long value = 0;
    while (status >> name) {
        if (name == field) {
            status >> value;
            return value;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

// The first argument is the program and the rest are passed to it, so the list must not be empty.
// A program that does not start, runs longer than five minutes or exits with another code than 0
// gives false.
bool run(const QStringList& args, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(args.first(), args.mid(1));
    return process.waitForFinished(300000) && process.exitCode() == 0;
}

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// CPU time of this thread: what the work costs however busy the machine is.
double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Returns the exit code, so that main can report and leave in one statement.
int fail(const char* what) {
    std::fprintf(stderr, "updater bench: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt reads these while the application and the web engine start, so they are set before the
    // application object is made. The offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QApplication application(argc, argv);
    const qint64 megabytes = argc > 1 ? std::stoll(argv[1]) : 100;
    QTemporaryDir dir;
    const QString at = dir.path();

    // The package: random bytes, written in pieces so the bench itself stays small.
    const QString package = at + "/package";
    {
        QFile file(package);
        if (!file.open(QIODevice::WriteOnly)) return fail("cannot write the package");
        // One piece is 1 << 20 = 1048576 bytes, filled as 262144 values of 32 bits. The default of
        // 100 pieces therefore makes a file of 104857600 bytes.
        QByteArray piece(1 << 20, '\0');
        for (qint64 i = 0; i < megabytes; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(piece.data()),
                                                  piece.size() / 4);
            file.write(piece);
        }
    }
    // The key is made without a password (-W), so neither step stops to ask for one. Signing
    // leaves its result beside the package as package.minisig.
    if (!run({"minisign", "-G", "-W", "-p", "bench.pub", "-s", "bench.key"}, at) ||
        !run({"minisign", "-S", "-s", "bench.key", "-m", "package", "-t", "bench"}, at))
        return fail("minisign failed");
    // The key file and the signature file are each encoded whole, comment lines included. The
    // direct check below and the updater's configuration and manifest take this same form.
    const std::string pubkey = read_all(at + "/bench.pub").toBase64().toStdString();
    const QByteArray signature = read_all(at + "/package.minisig").toBase64();

    {
        // The bytes are read first: the figure is the check, not the disk. The first pass
        // over freshly read memory also pays for mapping it (much more so on a virtual
        // machine), so three runs are shown.
        const QByteArray bytes = read_all(package);
        // Points into the array without copying it, so the array has to stay alive and unchanged
        // for all three runs.
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
        for (int run = 1; run <= 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            // Both clocks are read around the same call. Where the wall time is clearly above the
            // CPU time, the thread was waiting or had lost the processor.
            const double cpu_before = thread_cpu_ms();
            const auto verified = shell::verify_minisign(pubkey, signature.toStdString(),
                                                         {data, size_t(bytes.size())});
            const double cpu = thread_cpu_ms() - cpu_before;
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (!verified) return fail(verified.error().c_str());
            std::printf("verify signed %lld MB package, run %d: %.1f ms (%.1f ms CPU)\n",
                        static_cast<long long>(megabytes), run, ms, cpu);
        }
    }

    std::string error;
    auto certificates = test_support::make_test_certificates(at, error);
    if (!certificates) return fail(error.c_str());
    test_support::LoopbackHttps server(*certificates);
    test_support::CannedReply served = test_support::canned(200);
    served.body_file = package;
    server.route("/package", served);
    // The version offered has to be above the current version set below, 0.2.0 against 0.1.9, or
    // the check would have no update to answer with.
    const QJsonObject manifest{{"version", "0.2.0"},
                               {"url", server.url("/package")},
                               {"signature", QString::fromLatin1(signature)}};
    server.route("/check", test_support::canned(200, QJsonDocument(manifest).toJson()));
    const QString target = at + "/velnor";
    // The install path is this copy of the bench's own executable in the temporary folder, so the
    // running file is not the one the update replaces.
    QFile::copy(argv[0], target);

    shell::UpdaterConfig config;
    config.endpoints = {server.url("/check").toStdString()};
    config.pubkey = pubkey;
    config.target.current_version = "0.1.9";
    config.install_path = target;
    // The server's certificate comes from a test authority made above, which no system store
    // knows; its CA is handed to the updater for the HTTPS connection.
    config.extra_ca_certificates = {certificates->ca};
    std::vector<std::unique_ptr<shell::HostService>> services;
    services.push_back(std::make_unique<shell::UpdaterService>(config));
    shell::App app(config::build_app_context(assets::embedded_asset_table()),
                   shell::StateRegistry{}, std::move(services), nullptr, nullptr, QStringList{},
                   new QWebEngineProfile(), shell::PagePorts{});

    // Makes a page call and waits up to ten minutes for its answer. The result has two levels: an
    // empty optional means no answer came in time, and an answer may itself hold an error, so both
    // are tested before the value is used.
    auto call = [&](const std::string& key, const QJsonObject& args) {
        std::optional<Result<QJsonValue>> answer;
        app.handle_page_call(shell::PageCall{app.ipc_invoke_key(), key, args, "main",
                                             QUrl("velnor://app/index.html"), nullptr},
                             [&](Result<QJsonValue> result) { answer = std::move(result); });
        QDeadlineTimer limit(600000);
        while (!answer && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return answer;
    };
    // The progress goes to a page's channel, as it does in the program.
    QWebEngineProfile page_profile;
    QWebEnginePage page(&page_profile);
    auto* page_channels = new shell::PageChannels(&page);
    // The check has to come before the install: its answer carries the rid that the install call
    // hands back.
    auto found = call("plugin:updater|check", {});
    if (!found || !*found || !found->value().isObject()) return fail("the check found nothing");

    // Peak resident memory of the install alone: the kernel's peak mark is reset first.
    std::ofstream("/proc/self/clear_refs") << "5";
    // The baseline is taken after the check, so what the App, the web engine and the first request
    // already hold does not count as growth.
    const long before = status_kib("VmRSS:");
    long peak = before;
    // The timer fires only while this thread processes events, so a peak inside one long step can
    // fall between two samples. The kernel's mark, read at the end, covers that.
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { peak = std::max(peak, status_kib("VmRSS:")); });
    sampler.start(5);
    QElapsedTimer timer;
    timer.start();
    // Counts this thread alone. Work that the install does on other threads shows in the wall time
    // but not in this figure.
    const double cpu_before = thread_cpu_ms();
    std::optional<Result<QJsonValue>> installed;
    app.handle_page_call(
        shell::PageCall{app.ipc_invoke_key(), "plugin:updater|download_and_install",
                        QJsonObject{{"onEvent", "__CHANNEL__:1"},
                                    {"rid", found->value().toObject().value("rid")}},
                        "main", QUrl("velnor://app/index.html"), page_channels},
        [&](Result<QJsonValue> result) { installed = std::move(result); });
    while (!installed) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double cpu_seconds = (thread_cpu_ms() - cpu_before) / 1e3;
    sampler.stop();
    // The larger of this mark and the sampled peak is printed as the second figure. With 200000
    // KiB before, a sampled peak of 230000 and a mark of 240000, the growth is 29.3 MiB sampled
    // and 39.1 MiB by the mark.
    const long hwm = status_kib("VmHWM:");
    if (!*installed) return fail(installed->error().c_str());
    std::printf(
        "download, verify and install of %lld MB from loopback: %.2f s (UI thread CPU %.2f s, "
        "server included)\n",
        static_cast<long long>(megabytes), seconds, cpu_seconds);
    std::printf("resident memory growth: %.1f MiB (sampled), %.1f MiB (kernel peak mark)\n",
                double(peak - before) / 1024.0, double(std::max(hwm, peak) - before) / 1024.0);
    return 0;
}
