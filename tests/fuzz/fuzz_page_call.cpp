// One page call as the transport hands it over: run key, command key, page address and
// arguments, one a line. The check must decide every call, drop each one without the run's
// key, and grant nothing to a page outside the app's origin.
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app_origin.h"
#include "bridge/page_call.h"
#include "capabilities.h"

using velnor::shell::CallRoute;
using velnor::shell::decide_page_call;
using velnor::shell::PageCall;
using velnor::shell::PageCallContext;

namespace {

constexpr std::string_view kRunKey = "6f1c2b1e-run-key";

std::string_view next_line(std::string_view& input) {
    const size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    return line;
}

const velnor::config::CommandAuthority& authority() {
    static const velnor::config::CommandAuthority built = [] {
        auto capabilities = velnor::config::build_capabilities();
        if (!capabilities.ok()) std::abort();
        return std::move(capabilities).value();
    }();
    return built;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view run_key = next_line(input);
    const std::string_view key = next_line(input);
    const std::string_view window = next_line(input);
    const QUrl url(QString::fromUtf8(next_line(input)));
    const QJsonValue args =
        QJsonDocument::fromJson(QByteArray(input.data(), static_cast<qsizetype>(input.size())))
            .object();

    const PageCallContext context{kRunKey, authority(),
                                  [](std::string_view, std::string_view) { return true; }};
    const PageCall call{std::string(run_key), std::string(key), args, std::string(window), url};
    const auto decision = decide_page_call(context, call);

    if (run_key != kRunKey && decision.route != CallRoute::Drop) std::abort();
    const bool granted =
        decision.route == CallRoute::Service || decision.route == CallRoute::OwnCommand;
    if (granted && !velnor::shell::is_app_origin(url)) std::abort();
    return 0;
}
