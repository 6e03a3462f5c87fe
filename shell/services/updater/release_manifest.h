#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <string_view>

#include "result.h"
#include "semantic_version.h"

namespace velnor::shell {

// A release endpoint's answer, reduced to what this machine installs.
struct ReleaseManifest {
    config::SemanticVersion version;
    QString version_text;  // as the manifest wrote it
    QJsonValue notes;      // "notes": text or null
    QJsonValue pub_date;   // "pub_date": text or null
    QString url;
    QString signature;
    QJsonObject raw;
};

// The manifest's own "url" and "signature", or those of `platform_key` under "platforms".
Result<ReleaseManifest> parse_release_manifest(const QByteArray& body,
                                               std::string_view platform_key);

// Only a newer release is offered: never the running one, never an older one.
[[nodiscard]] bool offers_update(const ReleaseManifest& manifest,
                                 const config::SemanticVersion& current);

}  // namespace velnor::shell
