#include "allocator_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

using velnor::shell::allocator_settings;
using velnor::shell::apply_allocator_settings;

namespace {

// Each case starts from the settings' variables as the case gives them and puts them back after.
class AllocatorSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const auto& setting : allocator_settings()) {
            const char* value = std::getenv(setting.variable);
            saved_[setting.variable] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(setting.variable);
        }
    }
    void TearDown() override {
        for (const auto& [variable, value] : saved_) {
            if (value)
                setenv(variable.c_str(), value->c_str(), 1);
            else
                unsetenv(variable.c_str());
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "(unset)";
}

TEST_F(AllocatorSettings, ReachTheEnvironmentOfTheProcessesStartedLater) {
    apply_allocator_settings();
    EXPECT_EQ(variable("MALLOC_ARENA_MAX"), "2");
    EXPECT_EQ(variable("MALLOC_TRIM_THRESHOLD_"), "1048576");
}

TEST_F(AllocatorSettings, KeepAValueTheUserSet) {
    setenv("MALLOC_ARENA_MAX", "8", 1);
    apply_allocator_settings();
    apply_allocator_settings();
    EXPECT_EQ(variable("MALLOC_ARENA_MAX"), "8");
    EXPECT_EQ(variable("MALLOC_TRIM_THRESHOLD_"), "1048576");
}

}  // namespace
