#pragma once

#include <QString>
#include <memory>
#include <string>

#include "host_service.h"
#include "result.h"
#include "window_announcement.h"

namespace velnor::shell {

// What a page hands on to be spoken: its text, at most kMaxLength characters, and its urgency
// ("polite" or "assertive").
struct Announcement {
    static constexpr qsizetype kMaxLength = 500;
    QString text;
    Urgency urgency = Urgency::Polite;
};

// Reads the arguments of "announce"; a text that is empty or only spaces, too long, or an
// urgency of another name is refused with a text that says which.
[[nodiscard]] Result<Announcement> read_announcement(const CallArgs& args);

// Speaks a page's status and error messages through the screen reader of the desktop, in the
// calling page's window, without moving the keyboard focus.
class ScreenReaderService : public PageCommandService {
  public:
    ScreenReaderService();
    std::string name() const override { return "screen-reader"; }
};

std::unique_ptr<HostService> init_screen_reader_plugin();

}  // namespace velnor::shell
