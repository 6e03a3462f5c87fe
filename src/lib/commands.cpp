#include "commands.h"

#include <QJsonObject>
#include <cmath>
#include <functional>
#include <map>

#include "app.h"
#include "call_args.h"
#include "fatal.h"
#include "quick_note_window.h"
#include "services/global_shortcut/global_shortcut_service.h"
#include "services/notification/notification_service.h"
#include "settings_files.h"
#include "settings_state.h"
#include "shortcut_handler.h"

namespace velnor {
namespace {

using shell::CommandReply;

// What a JSON value is, in the words of the argument error.
std::string describe(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Null:
            return "null";
        case QJsonValue::Bool:
            return std::string("boolean `") + (value.toBool() ? "true" : "false") + "`";
        case QJsonValue::Double: {
            const double d = value.toDouble();
            if (std::trunc(d) == d && std::abs(d) < 9e15)
                return "integer `" + std::to_string(static_cast<long long>(d)) + "`";
            return "floating point `" + QString::number(d).toStdString() + "`";
        }
        case QJsonValue::String:
            return "string \"" + value.toString().toStdString() + "\"";
        case QJsonValue::Array:
            return "sequence";
        case QJsonValue::Object:
            return "map";
        case QJsonValue::Undefined:
            break;
    }
    return "nothing";
}

Error argument_error(std::string_view command, std::string_view key, std::string_view cause) {
    return shell::invalid_args(command, key, cause);
}

// Reads one argument of the call's arguments object, of exactly the JSON type asked for.
Result<QJsonValue> read_arg(const QJsonValue& args, std::string_view command, const char* key,
                            QJsonValue::Type type, std::string_view expected) {
    const QJsonObject object = args.toObject();
    const auto it = object.constFind(QLatin1String(key));
    if (it == object.constEnd())
        return argument_error(command, key,
                              "command " + std::string(command) + " missing required key " + key);
    if (it->type() != type)
        return argument_error(
            command, key, "invalid type: " + describe(*it) + ", expected " + std::string(expected));
    return QJsonValue(*it);
}

Result<bool> read_bool_arg(const QJsonValue& args, std::string_view command, const char* key) {
    auto value = read_arg(args, command, key, QJsonValue::Bool, "a boolean");
    if (!value) return Error{value.error()};
    return value->toBool();
}

Result<QString> read_text_arg(const QJsonValue& args, std::string_view command, const char* key) {
    auto value = read_arg(args, command, key, QJsonValue::String, "a string");
    if (!value) return Error{value.error()};
    return value->toString();
}

template <typename Service>
Service& required_service(shell::App& app, std::string_view name) {
    auto* service = app.find_service<Service>();
    if (!service) shell::fatal("the " + std::string(name) + " service is not registered");
    return *service;
}

void write_ignoring_failure(const std::filesystem::path& path, std::string_view content) {
    // The value holds in memory for this run; the next start reads the old file.
    (void)write_settings_file(path, content);
}

void get_app_version(shell::App& app, const QJsonValue&, CommandReply& reply) {
    reply(QJsonValue(QString::fromStdString(app.context().package_identity.version.to_string())));
}

void open_quick_note(shell::App& app, const QJsonValue&, CommandReply& reply) {
    open_quick_note_window(app);
    reply(QJsonValue());
}

void get_start_minimized(shell::App& app, const QJsonValue&, CommandReply& reply) {
    reply(QJsonValue(app.get_app_state<StartupConfig>().start_minimized()));
}

void set_start_minimized(shell::App& app, const QJsonValue& args, CommandReply& reply) {
    auto enabled = read_bool_arg(args, "set_start_minimized", "enabled");
    if (!enabled) return reply(Error{enabled.error()});
    app.get_app_state<StartupConfig>().set_start_minimized(*enabled);
    write_ignoring_failure(start_minimized_file_path(app), *enabled ? "true" : "false");
    reply(QJsonValue());
}

void send_notification(shell::App& app, const QJsonValue& args, CommandReply& reply) {
    auto title = read_text_arg(args, "send_notification", "title");
    if (!title) return reply(Error{title.error()});
    auto body = read_text_arg(args, "send_notification", "body");
    if (!body) return reply(Error{body.error()});
    required_service<shell::NotificationService>(app, "notification")
        .show_notification(*title, *body, [reply](Result<void> shown) {
            if (!shown) return reply(Error{shown.error()});
            reply(QJsonValue());
        });
}

void get_quick_note_shortcut(shell::App& app, const QJsonValue&, CommandReply& reply) {
    reply(QJsonValue(QString::fromStdString(app.get_app_state<ShortcutConfig>().shortcut())));
}

void set_quick_note_shortcut(shell::App& app, const QJsonValue& args, CommandReply& reply) {
    auto text = read_text_arg(args, "set_quick_note_shortcut", "shortcut");
    if (!text) return reply(Error{text.error()});
    const std::string new_text = text->toStdString();
    const std::string current_text = app.get_app_state<ShortcutConfig>().shortcut();

    auto wanted = shell::parse_shortcut_text(new_text);
    if (!wanted) return reply(Error{"Invalid shortcut format: " + wanted.error()});

    auto& shortcuts = required_service<shell::GlobalShortcutService>(app, "global-shortcut");
    const auto current = shell::parse_shortcut_text(current_text);
    const bool current_was_registered = current && shortcuts.unregister_shortcut(*current).ok();
    if (auto registered = shortcuts.register_shortcut(*wanted, &on_quick_note_shortcut);
        !registered) {
        // The settings page still shows the current shortcut, so it keeps working. Should
        // this fail too there is nothing more to try; the answer names the first failure.
        if (current_was_registered)
            (void)shortcuts.register_shortcut(*current, &on_quick_note_shortcut);
        return reply(Error{"Failed to register shortcut: " + registered.error()});
    }
    app.get_app_state<ShortcutConfig>().set_shortcut(new_text);
    write_ignoring_failure(shortcut_file_path(app), new_text);
    reply(QJsonValue());
}

using Command = void (*)(shell::App&, const QJsonValue&, CommandReply&);

const std::map<std::string, Command, std::less<>>& command_table() {
    static const std::map<std::string, Command, std::less<>> table = {
        {"get_app_version", &get_app_version},
        {"open_quick_note", &open_quick_note},
        {"get_start_minimized", &get_start_minimized},
        {"set_start_minimized", &set_start_minimized},
        {"send_notification", &send_notification},
        {"get_quick_note_shortcut", &get_quick_note_shortcut},
        {"set_quick_note_shortcut", &set_quick_note_shortcut},
    };
    return table;
}

}  // namespace

bool dispatch_command(shell::App& app, const std::string& name, const QJsonValue& args,
                      const std::string& /*window_label*/, CommandReply& reply) {
    const auto& table = command_table();
    const auto it = table.find(name);
    if (it == table.end()) return false;
    it->second(app, args, reply);
    return true;
}

}  // namespace velnor
