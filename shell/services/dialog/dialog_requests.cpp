#include "dialog_requests.h"

#include <QRegularExpression>

namespace velnor::shell {
namespace {

// Reads an optional member into `out`, which keeps its value when the member is absent.
template <typename T, typename Read>
Result<void> read_into(Read read, T& out) {
    auto value = read();
    if (!value) return Error{value.error()};
    if (*value) out = **value;
    return {};
}

Result<std::vector<FileFilter>> read_filters(const CallArgs& options) {
    auto entries = options.optional_maps("filters");
    if (!entries) return Error{entries.error()};
    std::vector<FileFilter> filters;
    for (const CallArgs& entry : *entries) {
        FileFilter filter;
        if (auto name = read_into([&] { return entry.optional_text("name"); }, filter.name); !name)
            return Error{name.error()};
        auto extensions = entry.optional_texts("extensions");
        if (!extensions) return Error{extensions.error()};
        for (const QString& text : extensions->value_or(QStringList())) {
            // Extensions go into a dialog's name filter, whose syntax they must not change.
            if (text.isEmpty() || text.contains(QRegularExpression("[\\s()/]")))
                return options.invalid("filters",
                                       "expected extensions without blanks, brackets or slashes");
            filter.extensions << text;
        }
        if (filter.extensions.isEmpty()) return options.invalid("filters", "empty extensions");
        filters.push_back(std::move(filter));
    }
    return filters;
}

}  // namespace

Result<FileDialogRequest> read_file_dialog_request(FileDialogKind kind, const CallArgs& args) {
    auto options = args.optional_members_of("options");
    if (!options) return Error{options.error()};
    FileDialogRequest request;
    request.kind = kind;
    for (const auto& step :
         {read_into([&] { return options->optional_text("title"); }, request.title),
          read_into([&] { return options->optional_text("defaultPath"); }, request.default_path),
          read_into([&] { return options->optional_flag("multiple"); }, request.multiple),
          read_into([&] { return options->optional_flag("directory"); }, request.directory),
          read_into([&] { return options->optional_flag("recursive"); }, request.recursive)})
        if (!step) return Error{step.error()};
    auto filters = read_filters(*options);
    if (!filters) return Error{filters.error()};
    request.filters = std::move(filters).value();
    if (kind == FileDialogKind::Save) request.multiple = request.directory = false;
    return request;
}

Result<MessageRequest> read_message_request(const CallArgs& args, const QString& default_title) {
    auto message = args.text("message");
    if (!message) return Error{message.error()};

    MessageRequest request;
    request.buttons = MessageButtons::Ok;
    request.message = message.value();
    request.title = default_title;
    QString kind;
    for (const auto& step :
         {read_into([&] { return args.optional_text("title"); }, request.title),
          read_into([&] { return args.optional_text("kind"); }, kind),
          read_into([&] { return args.optional_text("okLabel"); }, request.ok_label),
          read_into([&] { return args.optional_text("cancelLabel"); }, request.cancel_label)})
        if (!step) return Error{step.error()};
    if (kind.isEmpty() || kind == "info")
        request.kind = MessageKind::Info;
    else if (kind == "warning")
        request.kind = MessageKind::Warning;
    else if (kind == "error")
        request.kind = MessageKind::Error;
    else
        return args.invalid("kind", "expected \"info\", \"warning\" or \"error\"");
    return request;
}

}  // namespace velnor::shell
