#include "context_thread.h"

#include <gtest/gtest.h>

#include <stdexcept>

using velnor::build_context_on_thread;

TEST(ContextThread, BuildsTheContextOnAThreadWithAnEightMebibyteStack) {
    size_t stack = 0;
    auto context = build_context_on_thread([&stack] {
        pthread_attr_t attr;
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
        // Deep enough to overflow a small default stack on some systems.
        volatile char big[4 << 20];
        big[0] = 1;
        big[sizeof big - 1] = big[0];
        return velnor::config::build_app_context(velnor::assets::AssetTable{});
    });
    EXPECT_GE(stack, velnor::kContextThreadStack);
    EXPECT_EQ(context.configuration.identifier, "com.velnor.desktop");
}

TEST(ContextThreadDeathTest, AFailureWhileBuildingEndsTheProcessWith101) {
    EXPECT_EXIT(build_context_on_thread([]() -> velnor::config::AppContext {
                    throw std::runtime_error("label pattern did not compile");
                }),
                ::testing::ExitedWithCode(101),
                "application context failed while it was being built: label pattern did not "
                "compile");
}
