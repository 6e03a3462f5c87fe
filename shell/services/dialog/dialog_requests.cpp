#include "dialog_requests.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include "call_args.h"

namespace velnor::shell {
namespace {

Error invalid(const char* command, const char* name, const std::string& problem) {
    return invalid_args(command, name, problem);
}

bool absent(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

// Reads an optional member of one JSON type into `out`.
Result<void> optional_text(const QJsonObject& object, const char* name, const char* command,
                           QString& out) {
    const QJsonValue value = object.value(QLatin1String(name));
    if (absent(value)) return {};
    if (!value.isString()) return invalid(command, name, "expected a text");
    out = value.toString();
    return {};
}

Result<void> optional_flag(const QJsonObject& object, const char* name, const char* command,
                           bool& out) {
    const QJsonValue value = object.value(QLatin1String(name));
    if (absent(value)) return {};
    if (!value.isBool()) return invalid(command, name, "expected true or false");
    out = value.toBool();
    return {};
}

Result<std::vector<FileFilter>> read_filters(const QJsonValue& value, const char* command) {
    std::vector<FileFilter> filters;
    if (absent(value)) return filters;
    if (!value.isArray()) return invalid(command, "filters", "expected a list");
    for (const QJsonValue& entry : value.toArray()) {
        const QJsonObject object = entry.toObject();
        FileFilter filter;
        filter.name = object.value("name").toString();
        for (const QJsonValue& extension : object.value("extensions").toArray()) {
            // Extensions go into a dialog's name filter, whose syntax they must not change.
            const QString text = extension.toString();
            if (text.isEmpty() || text.contains(QRegularExpression("[\\s()/]")))
                return invalid(command, "filters",
                               "expected extensions without blanks, "
                               "brackets or slashes");
            filter.extensions << text;
        }
        if (filter.extensions.isEmpty()) return invalid(command, "filters", "empty extensions");
        filters.push_back(std::move(filter));
    }
    return filters;
}

}  // namespace

Result<FileDialogRequest> read_file_dialog_request(FileDialogKind kind, const char* command,
                                                   const QJsonValue& args) {
    const QJsonValue options_value = args.toObject().value("options");
    if (!absent(options_value) && !options_value.isObject())
        return invalid(command, "options", "expected an object");
    const QJsonObject options = options_value.toObject();
    FileDialogRequest request;
    request.kind = kind;
    for (const auto& step : {optional_text(options, "title", command, request.title),
                             optional_text(options, "defaultPath", command, request.default_path),
                             optional_flag(options, "multiple", command, request.multiple),
                             optional_flag(options, "directory", command, request.directory),
                             optional_flag(options, "recursive", command, request.recursive)})
        if (!step) return Error{step.error()};
    auto filters = read_filters(options.value("filters"), command);
    if (!filters) return Error{filters.error()};
    request.filters = std::move(filters).value();
    if (kind == FileDialogKind::Save) request.multiple = request.directory = false;
    return request;
}

Result<MessageRequest> read_message_request(MessageButtons buttons, const char* command,
                                            const QJsonValue& args, const QString& default_title) {
    const QJsonObject object = args.toObject();
    const QJsonValue message = object.value("message");
    if (absent(message))
        return invalid(command, "message",
                       std::string("command ") + command + " missing required key message");
    if (!message.isString()) return invalid(command, "message", "expected a text");

    MessageRequest request;
    request.buttons = buttons;
    request.message = message.toString();
    request.title = default_title;
    QString kind;
    for (const auto& step : {optional_text(object, "title", command, request.title),
                             optional_text(object, "kind", command, kind),
                             optional_text(object, "okLabel", command, request.ok_label),
                             optional_text(object, "cancelLabel", command, request.cancel_label)})
        if (!step) return Error{step.error()};
    if (kind.isEmpty() || kind == "info")
        request.kind = MessageKind::Info;
    else if (kind == "warning")
        request.kind = MessageKind::Warning;
    else if (kind == "error")
        request.kind = MessageKind::Error;
    else
        return invalid(command, "kind", "expected \"info\", \"warning\" or \"error\"");
    return request;
}

}  // namespace velnor::shell
