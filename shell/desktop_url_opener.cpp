#include "desktop_url_opener.h"

#include <QDesktopServices>
#include <QFile>

namespace velnor::shell {
namespace {

class DesktopUrlOpener : public UrlOpener {
  public:
    Result<void> open_url(const QUrl& url) override {
        if (!QDesktopServices::openUrl(url))
            return Error{"Failed to open " + url.toString().toStdString()};
        return {};
    }
};

class RecordingUrlOpener : public UrlOpener {
  public:
    explicit RecordingUrlOpener(QString path) : path_(std::move(path)) {}
    Result<void> open_url(const QUrl& url) override {
        QFile file(path_);
        if (!file.open(QIODevice::Append)) return Error{"cannot write " + path_.toStdString()};
        file.write(url.toEncoded() + "\n");
        return {};
    }

  private:
    QString path_;
};

}  // namespace

std::unique_ptr<UrlOpener> make_desktop_url_opener() {
    const QString log = qEnvironmentVariable("VELNOR_TEST_OPENER_LOG");
    if (!log.isEmpty()) return std::make_unique<RecordingUrlOpener>(log);
    return std::make_unique<DesktopUrlOpener>();
}

}  // namespace velnor::shell
