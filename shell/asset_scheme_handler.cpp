#include "asset_scheme_handler.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>

#include "app_origin.h"

namespace velnor::shell {

AssetSchemeHandler::AssetSchemeHandler(const assets::AssetTable& table, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), table_(table) {}

QByteArray mime_type_for_path(const QString& path) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html"},   {".js", "text/javascript"},    {".mjs", "text/javascript"},
        {".css", "text/css"},     {".json", "application/json"}, {".svg", "image/svg+xml"},
        {".png", "image/png"},    {".jpg", "image/jpeg"},        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"}, {".woff", "font/woff"},        {".ttf", "font/ttf"},
        {".md", "text/markdown"}, {".txt", "text/plain"},        {".wasm", "application/wasm"},
        {".webp", "image/webp"},
    };
    for (const auto& [ext, type] : kTypes)
        if (path.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) return type;
    return "application/octet-stream";
}

std::optional<AssetAnswer> answer_asset_request(const assets::AssetTable& table, const QUrl& url) {
    if (!is_app_origin(url)) return std::nullopt;
    QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty() || path == "/") path = "/index.html";
    auto bytes = table.get(path.toStdString());
    if (!bytes) {
        path = "/index.html";
        bytes = table.get("/index.html");
    }
    if (!bytes) return std::nullopt;
    return AssetAnswer{path, std::move(*bytes)};
}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (!is_app_origin(url)) {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
        return;
    }
    auto answer = answer_asset_request(table_, url);
    if (!answer) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* buffer = new QBuffer(job);
    buffer->setData(reinterpret_cast<const char*>(answer->bytes.data()),
                    static_cast<qsizetype>(answer->bytes.size()));
    buffer->open(QIODevice::ReadOnly);
    job->reply(mime_type_for_path(answer->path), buffer);
}

}  // namespace velnor::shell
