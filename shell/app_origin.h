#pragma once

#include <QString>
#include <QUrl>

namespace velnor::shell {

// The custom secure scheme that serves the embedded front end.
inline constexpr const char* kAppScheme = "velnor";
inline constexpr const char* kAppHost = "app";

// "velnor://app"
QString app_asset_origin();

// The address of an embedded page, such as "index.html" or "/quick-note.html".
QUrl app_asset_url(const QString& path);

// True only when scheme, host and port are exactly those of the app origin.
[[nodiscard]] bool is_app_origin(const QUrl& url);

// Registers the scheme; must run before the QApplication exists.
void register_app_scheme();

}  // namespace velnor::shell
