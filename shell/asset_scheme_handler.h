#pragma once

#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <cstdint>
#include <optional>
#include <vector>

#include "asset_table.h"

namespace velnor::shell {

// Serves the embedded files at the app origin. A path that names no embedded file gets
// index.html, so every front-end route loads and reloads directly.
class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
  public:
    AssetSchemeHandler(const assets::AssetTable& table, QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

  private:
    const assets::AssetTable& table_;
};

// The MIME type served for a path, by its extension.
QByteArray mime_type_for_path(const QString& path);

// What a request for `url` gets: the embedded file it names, else index.html; nothing for
// another origin or when even index.html is missing.
struct AssetAnswer {
    QString path;
    std::vector<uint8_t> bytes;
};
[[nodiscard]] std::optional<AssetAnswer> answer_asset_request(const assets::AssetTable& table,
                                                              const QUrl& url);

}  // namespace velnor::shell
