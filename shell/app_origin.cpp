#include "app_origin.h"

#include <QWebEngineUrlScheme>

namespace velnor::shell {

QString app_asset_origin() { return QString("%1://%2").arg(kAppScheme, kAppHost); }

QUrl app_asset_url(const QString& path) {
    return QUrl(app_asset_origin() + (path.startsWith('/') ? path : "/" + path));
}

bool is_app_origin(const QUrl& url) {
    return url.scheme() == kAppScheme && url.host() == kAppHost && url.port() == -1 &&
           url.userInfo().isEmpty();
}

void register_app_scheme() {
    QWebEngineUrlScheme scheme(kAppScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure: pages get isSecureContext (crypto.randomUUID, the clipboard) and may call
    // the notes service over CORS. No local access: no page reads file:// addresses.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

}  // namespace velnor::shell
