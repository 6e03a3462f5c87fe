#pragma once

#include <QWebEngineUrlSchemeHandler>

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

}  // namespace velnor::shell
