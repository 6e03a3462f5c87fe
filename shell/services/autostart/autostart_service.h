#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "host_service.h"

namespace velnor::shell {

// Logon start through an XDG autostart entry whose command runs this program with the
// configured launch arguments.
class AutostartService : public CommandTableService {
  public:
    explicit AutostartService(QStringList launch_arguments);
    std::string name() const override { return "autostart"; }

    // $XDG_CONFIG_HOME/autostart/<identifier>.desktop
    static QString entry_path(const std::string& identifier);
    // The entry's text for `program` started with `arguments`; refused when one of them
    // holds a line break, which no entry line can carry.
    static Result<QString> entry_text(const QString& program, const QStringList& arguments);

  private:
    QStringList launch_arguments_;
};

std::unique_ptr<HostService> init_autostart_plugin(QStringList launch_arguments);

}  // namespace velnor::shell
