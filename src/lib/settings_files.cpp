#include "settings_files.h"

#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <system_error>

#include "app.h"
#include "fatal.h"
#include "paths/base_directory_resolver.h"

namespace velnor {

std::filesystem::path settings_file_path(const shell::App& app, const SettingsFile& setting) {
    auto folder = shell::app_data_folder(app.context().configuration.identifier);
    if (!folder) shell::fatal("cannot resolve the settings folder: " + folder.error());
    return std::filesystem::path(QFile::encodeName(*folder).toStdString()) / setting.file;
}

std::string settings_text_from_bytes(const QByteArray& bytes) {
    // A byte-order mark is text like any other; only white space is trimmed.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return {};
    return text.trimmed().toStdString();
}

std::string read_settings_text(const std::filesystem::path& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return {};
    return settings_text_from_bytes(bytes);
}

std::string read_setting(const std::filesystem::path& path, const SettingsFile& setting) {
    std::string text = read_settings_text(path);
    return text.empty() ? std::string(setting.default_text) : text;
}

bool read_start_minimized(const std::filesystem::path& path) {
    return read_setting(path, kStartMinimizedSetting) == "true";
}

std::string read_shortcut(const std::filesystem::path& path) {
    return read_setting(path, kShortcutSetting);
}

Result<void> write_settings_file(const std::filesystem::path& path, std::string_view content) {
    if (path.has_parent_path()) {
        std::error_code ignored;  // a failure here shows as the write's own failure
        std::filesystem::create_directories(path.parent_path(), ignored);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Error{"cannot write " + path.string() + ": " + file.errorString().toStdString()};
    const auto size = static_cast<qint64>(content.size());
    if (file.write(content.data(), size) != size || !file.flush())
        return Error{"cannot write " + path.string() + ": " + file.errorString().toStdString()};
    return {};
}

}  // namespace velnor
