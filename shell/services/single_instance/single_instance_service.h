#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "host_service.h"

class QLocalServer;

namespace velnor::shell {

using SecondInstanceCallback =
    std::function<void(App&, const QStringList& arguments, const QString& working_directory)>;

// One instance per user. The first start holds a lock file and a local socket in the
// runtime folder (shell/paths); a later start sends its arguments and working directory there,
// waits for the running instance to handle them and exits 0 without starting the GUI.
class SingleInstanceService : public HostService {
  public:
    explicit SingleInstanceService(SecondInstanceCallback callback);
    ~SingleInstanceService() override;

    std::string name() const override { return "single-instance"; }

    void before_gui(const QStringList& arguments) override;
    void attach(App& app) override;

    // Gives up the lock and the socket, so that a successor becomes the running instance.
    void release();

  private:
    void serve(App& app);

    SecondInstanceCallback callback_;
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

std::unique_ptr<HostService> init_single_instance_plugin(SecondInstanceCallback callback);

}  // namespace velnor::shell
