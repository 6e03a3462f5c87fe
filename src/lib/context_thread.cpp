#include "context_thread.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "fatal.h"

namespace velnor {
namespace {

struct ThreadJob {
    std::function<config::AppContext()> body;
    std::optional<config::AppContext> result;
    std::string failure;
};

void* context_creation_thread(void* raw) {
    auto* job = static_cast<ThreadJob*>(raw);
    pthread_setname_np(pthread_self(), "app-context");
    try {
        job->result.emplace(job->body());
    } catch (const std::exception& e) {
        job->failure = e.what();
    } catch (...) {
        job->failure = "unknown failure";
    }
    return nullptr;
}

}  // namespace

config::AppContext build_context_on_thread(std::function<config::AppContext()> body) {
    ThreadJob job{std::move(body), std::nullopt, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextThreadStack);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, &context_creation_thread, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0)
        shell::fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
    pthread_join(thread, nullptr);
    if (!job.result)
        shell::fatal("the application context failed while it was being built: " + job.failure,
                     101);
    return std::move(*job.result);
}

}  // namespace velnor
