#pragma once

#include <chrono>
#include <vector>

namespace velnor::shell {

// What a window does once its page's render process has ended.
enum class AfterPageEnd {
    Reload,         // start the page again where it was
    ShowEndedPage,  // show the plain page that says the page keeps ending
};

// The ends of one page's render process. A page whose process keeps ending (an answer it
// cannot hold, say) would otherwise be reloaded for ever, blank each time: after three ends
// within a minute it is left on the plain page until the user asks to try again.
class PageEnds {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kLimit = 3;
    static constexpr std::chrono::seconds kWindow{60};

    // Counts an end at `at` and says what to do about it. Once it has given up it stays so:
    // an end of the plain page's own process shows the plain page again.
    [[nodiscard]] AfterPageEnd record(Clock::time_point at);

    // The user asked to try again: the count starts afresh.
    void reset();

    [[nodiscard]] bool gave_up() const { return gave_up_; }

  private:
    std::vector<Clock::time_point> recent_;
    bool gave_up_ = false;
};

}  // namespace velnor::shell
