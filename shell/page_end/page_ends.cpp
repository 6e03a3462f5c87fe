#include "page_ends.h"

#include <vector>

namespace velnor::shell {

AfterPageEnd PageEnds::record(Clock::time_point at) {
    if (gave_up_) return AfterPageEnd::ShowEndedPage;
    std::erase_if(recent_, [at](Clock::time_point end) { return at - end >= kWindow; });
    recent_.push_back(at);
    if (static_cast<int>(recent_.size()) < kLimit) return AfterPageEnd::Reload;
    gave_up_ = true;
    recent_.clear();
    return AfterPageEnd::ShowEndedPage;
}

void PageEnds::reset() {
    gave_up_ = false;
    recent_.clear();
}

}  // namespace velnor::shell
