/*
 * Holds one object per C++ type, keyed by its type_index and stored as an untyped shared pointer.
 * A type has to be registered before it is asked for; a second registration and a request for an
 * absent type both end in fatal.
 */
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "fatal.h"

namespace velnor::shell {

// Application-wide state, one instance per type, alive until the process ends.
class StateRegistry {
  public:
    template <typename T>
    void register_app_state(std::unique_ptr<T> state) {
        // The shared pointer takes over the deleter for T, so the right destructor runs although
        // the type is erased.
        std::shared_ptr<void> erased(std::move(state));
        if (!states_.emplace(std::type_index(typeid(T)), std::move(erased)).second)
            fatal("state for type '" + type_name<T>() + "' is already registered");
    }

    template <typename T>
    T& get_app_state() const {
        auto it = states_.find(std::type_index(typeid(T)));
        if (it == states_.end())
            fatal("state not managed for type '" + type_name<T>() +
                  "'; register it with register_app_state first");
        return *static_cast<T*>(it->second.get());
    }

  private:
    template <typename T>
    static std::string type_name() {
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string out = status == 0 && name ? name : typeid(T).name();
        // The demangler allocates its result with malloc; free also accepts the null of a failed
        // call.
        std::free(name);
        return out;
    }

    std::map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace velnor::shell
