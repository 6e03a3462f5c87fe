#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "spelling_languages.h"

namespace velnor {

// The spelling setting the engine is given, and what it was chosen from: the languages there are
// dictionaries for and the one the locale asks for, both found once at start. Each access holds
// the lock for one copy or one assignment.
class SpellingConfig {
  public:
    SpellingConfig(std::vector<std::string> available, std::optional<std::string> locale_language)
        : available_(std::move(available)), locale_language_(std::move(locale_language)) {}

    [[nodiscard]] const std::vector<std::string>& available() const { return available_; }
    [[nodiscard]] const std::optional<std::string>& locale_language() const {
        return locale_language_;
    }
    [[nodiscard]] SpellingSetting setting() const {
        std::lock_guard lock(mutex_);
        return setting_;
    }
    void set_setting(SpellingSetting value) {
        std::lock_guard lock(mutex_);
        setting_ = std::move(value);
    }

  private:
    const std::vector<std::string> available_;
    const std::optional<std::string> locale_language_;
    mutable std::mutex mutex_;
    SpellingSetting setting_;
};

}  // namespace velnor
