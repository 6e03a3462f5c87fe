#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "result.h"

namespace velnor::shell {

// The system side of starting at logon: one entry that starts a program with its
// arguments when the user logs on.
class AutostartBackend {
  public:
    virtual ~AutostartBackend() = default;
    [[nodiscard]] virtual Result<bool> is_enabled() = 0;
    [[nodiscard]] virtual Result<void> enable(const QString& program,
                                              const QStringList& arguments) = 0;
    [[nodiscard]] virtual Result<void> disable() = 0;
};

// The platform's own backend for the program `identifier`. Each platform's file list brings
// its definition (an XDG autostart entry on Linux; on a platform without one, a backend
// whose every call fails with a text that says so).
[[nodiscard]] std::unique_ptr<AutostartBackend> make_system_autostart_backend(
    const std::string& identifier);

}  // namespace velnor::shell
