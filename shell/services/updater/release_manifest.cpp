/*
 * Turns a release endpoint's JSON into a ReleaseManifest and decides whether that release is newer
 * than the running one. Version, notes and date are read from the top level, while the URL and
 * signature come from the platform's entry when the document has "platforms". A missing or
 * unusable required field ends parsing with an error that names it; the optional fields become
 * null instead.
 */
#include "release_manifest.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <string>

namespace velnor::shell {
namespace {

// A missing field, a value of another type and an empty string all give the same error. `where` is
// appended to the name, as in "url" for `linux-x86_64`, and is empty for top-level fields.
Result<QString> text_field(const QJsonObject& object, const char* name, const std::string& where) {
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isString() || value.toString().isEmpty())
        return Error{"The release JSON has no \"" + std::string(name) + "\"" + where + "."};
    return value.toString();
}

QJsonValue text_or_null(const QJsonObject& object, const char* name) {
    // A number or an object in an optional field is treated as absent rather than failing the
    // release.
    const QJsonValue value = object.value(QLatin1String(name));
    return value.isString() ? value : QJsonValue();
}

}  // namespace

Result<ReleaseManifest> parse_release_manifest(const QByteArray& body,
                                               std::string_view platform_key) {
    QJsonParseError parse_error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parse_error);
    // Valid JSON is not enough: an array at the top level is refused too.
    if (parse_error.error != QJsonParseError::NoError || !document.isObject())
        return Error{"The release JSON is not a JSON object."};
    const QJsonObject raw = document.object();

    ReleaseManifest manifest;
    auto version_text = text_field(raw, "version", "");
    if (!version_text) return Error{version_text.error()};
    // Release tags are often written "v1.2.3".
    QString bare = *version_text;
    // Only one leading "v" is dropped, so "v1.2.3" is parsed as "1.2.3". `version_text` below
    // keeps this shortened form, while `raw` still has the original.
    if (bare.startsWith('v')) bare.remove(0, 1);
    auto version = config::parse_semantic_version(bare.toStdString());
    if (!version)
        return Error{"The release JSON's \"version\" is not a version: " + version.error()};
    manifest.version = *version;
    manifest.version_text = bare;
    manifest.notes = text_or_null(raw, "notes");
    manifest.pub_date = text_or_null(raw, "pub_date");
    manifest.raw = raw;

    QJsonObject source = raw;
    std::string where;
    // The mere presence of "platforms" rules out the top-level URL and signature. If it is not an
    // object, `toObject` gives an empty one and the lookup fails with the platform error.
    if (raw.contains(QLatin1String("platforms"))) {
        const QJsonObject platforms = raw.value(QLatin1String("platforms")).toObject();
        const QString key = QString::fromUtf8(platform_key.data(), qsizetype(platform_key.size()));
        if (!platforms.value(key).isObject())
            return Error{"the platform `" + std::string(platform_key) +
                         "` was not found in the response `platforms` object"};
        source = platforms.value(key).toObject();
        where = " for `" + std::string(platform_key) + "`";
    }
    auto url = text_field(source, "url", where);
    if (!url) return Error{url.error()};
    auto signature = text_field(source, "signature", where);
    if (!signature) return Error{signature.error()};
    manifest.url = *url;
    manifest.signature = *signature;
    return manifest;
}

bool offers_update(const ReleaseManifest& manifest, const config::SemanticVersion& current) {
    // The order is that of the parsed versions, not of their text, in which "1.10.0" would sort
    // before "1.9.0".
    return manifest.version > current;
}

}  // namespace velnor::shell
