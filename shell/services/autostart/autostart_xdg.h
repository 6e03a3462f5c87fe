#pragma once

#include "autostart_backend.h"

namespace velnor::shell {

// Logon start through an XDG autostart entry, <identifier>.desktop in the user's autostart
// folder.
class XdgAutostart : public AutostartBackend {
  public:
    explicit XdgAutostart(std::string identifier) : identifier_(std::move(identifier)) {}

    Result<bool> is_enabled() override;
    Result<void> enable(const QString& program, const QStringList& arguments) override;
    Result<void> disable() override;

    // The entry's text for `program` started with `arguments`; refused when one of them
    // holds a line break, which no entry line can carry.
    static Result<QString> entry_text(const QString& program, const QStringList& arguments);

  private:
    [[nodiscard]] Result<QString> entry_path() const;

    std::string identifier_;
};

}  // namespace velnor::shell
