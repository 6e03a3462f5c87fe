#include "autostart_backend.h"

namespace velnor::shell {
namespace {

Error unsupported() { return Error{"Starting at logon is not supported on this platform"}; }

class UnsupportedAutostart : public AutostartBackend {
  public:
    Result<bool> is_enabled() override { return unsupported(); }
    Result<void> enable(const QString&, const QStringList&) override { return unsupported(); }
    Result<void> disable() override { return unsupported(); }
};

}  // namespace

std::unique_ptr<AutostartBackend> make_system_autostart_backend(const std::string&) {
    return std::make_unique<UnsupportedAutostart>();
}

}  // namespace velnor::shell
