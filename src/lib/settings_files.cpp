#include "settings_files.h"

#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <system_error>

#include "app.h"
#include "fatal.h"
#include "files/bounded_read.h"
#include "files/replace_file.h"
#include "paths/base_directory_resolver.h"

namespace velnor {

std::filesystem::path settings_file_path(const shell::App& app, const SettingsFile& setting) {
    return settings_file_path(app.context().configuration.identifier, setting);
}

std::filesystem::path settings_file_path(const std::string& identifier,
                                         const SettingsFile& setting) {
    auto folder = shell::app_data_folder(identifier);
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
    const shell::BoundedRead read =
        shell::read_regular_file(QFile::decodeName(path.c_str()), kMaxSettingsFileBytes);
    return read.bytes ? settings_text_from_bytes(*read.bytes) : std::string();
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
    const auto failure = [&path](const std::string& reason) {
        return Error{"cannot write " + path.string() + ": " + reason};
    };
    if (path.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) return failure(error.message());
    }
    const QByteArrayView bytes(content.data(), static_cast<qsizetype>(content.size()));
    if (auto written = shell::replace_file(QFile::decodeName(path.c_str()), bytes); !written)
        return failure(written.error());
    return {};
}

}  // namespace velnor
