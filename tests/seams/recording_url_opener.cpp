#include "recording_url_opener.h"

#include <QFile>

namespace velnor::shell {
namespace {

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

std::unique_ptr<UrlOpener> make_recording_url_opener(QString log_file) {
    return std::make_unique<RecordingUrlOpener>(std::move(log_file));
}

}  // namespace velnor::shell
