#include "screen_reader_service.h"

#include "app.h"
#include "app_window.h"

namespace velnor::shell {

Result<Announcement> read_announcement(const CallArgs& args) {
    Result<QString> text = args.text("text");
    if (!text) return Error{text.error()};
    Result<QString> urgency = args.text("urgency");
    if (!urgency) return Error{urgency.error()};
    Announcement announcement{text->simplified()};
    if (announcement.text.isEmpty()) return args.invalid("text", "an empty text is not spoken");
    if (announcement.text.size() > Announcement::kMaxLength)
        return args.invalid("text", "more than 500 characters");
    if (*urgency == QLatin1String("assertive"))
        announcement.urgency = Urgency::Assertive;
    else if (*urgency != QLatin1String("polite"))
        return args.invalid("urgency", "expected \"polite\" or \"assertive\"");
    return announcement;
}

ScreenReaderService::ScreenReaderService() {
    add_command("announce", [](App& app, const ServiceCall& call, CommandReply reply) {
        Result<Announcement> announcement = read_announcement(call.arguments());
        if (!announcement) {
            reply(Error{announcement.error()});
            return;
        }
        if (AppWindow* window = app.windows().find_window(call.window_label))
            WindowAnnouncement::of(window).announce(announcement->text, announcement->urgency);
        reply(QJsonValue());
    });
}

std::unique_ptr<HostService> init_screen_reader_plugin() {
    return std::make_unique<ScreenReaderService>();
}

}  // namespace velnor::shell
