#include "call_args.h"

#include <cmath>
#include <limits>

namespace velnor::shell {
namespace {

// A JSON number that reads as an integer: whole, and small enough to be exact.
bool is_whole(double d) { return std::trunc(d) == d && std::abs(d) < 9e15; }

// What a JSON value is, in the words of the argument error.
std::string describe(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Null:
            return "null";
        case QJsonValue::Bool:
            return std::string("boolean `") + (value.toBool() ? "true" : "false") + "`";
        case QJsonValue::Double: {
            const double d = value.toDouble();
            if (is_whole(d)) return "integer `" + std::to_string(static_cast<long long>(d)) + "`";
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

const char* expected(QJsonValue::Type type) {
    switch (type) {
        case QJsonValue::Bool:
            return "a boolean";
        case QJsonValue::String:
            return "a string";
        case QJsonValue::Double:
            return "an integer";
        case QJsonValue::Array:
            return "a sequence";
        case QJsonValue::Object:
            return "a map";
        default:
            return "a value";
    }
}

QLatin1StringView latin1(std::string_view key) {
    return QLatin1StringView(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

CallArgs::CallArgs(std::string_view command, const QJsonValue& args)
    : CallArgs(std::string(command), args.toObject(), {}) {}

CallArgs::CallArgs(std::string command, QJsonObject object, std::string shown_as)
    : command_(std::move(command)), object_(std::move(object)), shown_as_(std::move(shown_as)) {}

std::string_view CallArgs::shown(std::string_view key) const {
    return shown_as_.empty() ? key : std::string_view(shown_as_);
}

Error CallArgs::invalid(std::string_view key, std::string_view problem) const {
    return Error{"invalid args `" + std::string(shown(key)) + "` for command `" + command_ +
                 "`: " + std::string(problem)};
}

Error CallArgs::missing(std::string_view key) const {
    return invalid(key, "command " + command_ + " missing required key " + std::string(shown(key)));
}

QJsonValue CallArgs::value(std::string_view key) const { return object_.value(latin1(key)); }

Result<std::optional<QJsonValue>> CallArgs::typed(std::string_view key, QJsonValue::Type type,
                                                  bool required) const {
    const QJsonValue found = value(key);
    if (found.isUndefined()) {
        if (required) return missing(key);
        return std::optional<QJsonValue>();
    }
    if (found.isNull() && !required) return std::optional<QJsonValue>();
    auto checked = of_type(key, found, type);
    if (!checked) return Error{checked.error()};
    return std::optional<QJsonValue>(found);
}

Result<QJsonValue> CallArgs::of_type(std::string_view key, const QJsonValue& value,
                                     QJsonValue::Type type) const {
    if (value.type() != type)
        return invalid(key, "invalid type: " + describe(value) + ", expected " + expected(type));
    return value;
}

Result<QString> CallArgs::text(std::string_view key) const {
    auto found = typed(key, QJsonValue::String, true);
    if (!found) return Error{found.error()};
    return found.value()->toString();
}

Result<bool> CallArgs::flag(std::string_view key) const {
    auto found = typed(key, QJsonValue::Bool, true);
    if (!found) return Error{found.error()};
    return found.value()->toBool();
}

Result<std::optional<int>> CallArgs::whole_number(std::string_view key, bool required) const {
    auto found = typed(key, QJsonValue::Double, required);
    if (!found) return Error{found.error()};
    if (!found.value()) return std::optional<int>();
    const QJsonValue& number = *found.value();
    const double d = number.toDouble();
    if (!is_whole(d))
        return invalid(key, "invalid type: " + describe(number) + ", expected an integer");
    using Limits = std::numeric_limits<int>;
    if (d < Limits::min() || d > Limits::max())
        return invalid(key, "invalid value: " + describe(number) + ", expected an integer from " +
                                std::to_string(Limits::min()) + " to " +
                                std::to_string(Limits::max()));
    return std::optional<int>(static_cast<int>(d));
}

Result<int> CallArgs::integer(std::string_view key) const {
    auto found = whole_number(key, true);
    if (!found) return Error{found.error()};
    return **found;
}

Result<std::optional<QString>> CallArgs::optional_text(std::string_view key) const {
    auto found = typed(key, QJsonValue::String, false);
    if (!found) return Error{found.error()};
    if (!found.value()) return std::optional<QString>();
    return std::optional<QString>(found.value()->toString());
}

Result<std::optional<bool>> CallArgs::optional_flag(std::string_view key) const {
    auto found = typed(key, QJsonValue::Bool, false);
    if (!found) return Error{found.error()};
    if (!found.value()) return std::optional<bool>();
    return std::optional<bool>(found.value()->toBool());
}

Result<std::optional<int>> CallArgs::optional_integer(std::string_view key) const {
    return whole_number(key, false);
}

Result<std::optional<QJsonArray>> CallArgs::optional_list(std::string_view key) const {
    auto found = typed(key, QJsonValue::Array, false);
    if (!found) return Error{found.error()};
    if (!found.value()) return std::optional<QJsonArray>();
    return std::optional<QJsonArray>(found.value()->toArray());
}

Result<std::optional<QStringList>> CallArgs::optional_texts(std::string_view key) const {
    auto list = optional_list(key);
    if (!list) return Error{list.error()};
    if (!*list) return std::optional<QStringList>();
    QStringList texts;
    for (const QJsonValue& entry : **list) {
        auto text = of_type(key, entry, QJsonValue::String);
        if (!text) return Error{text.error()};
        texts << text->toString();
    }
    return std::optional<QStringList>(texts);
}

CallArgs CallArgs::members_of(std::string_view key) const { return members_of(key, {}); }

CallArgs CallArgs::members_of(std::string_view key, std::string_view shown_as) const {
    return CallArgs(command_, value(key).toObject(), std::string(shown_as));
}

Result<CallArgs> CallArgs::optional_members_of(std::string_view key) const {
    auto found = typed(key, QJsonValue::Object, false);
    if (!found) return Error{found.error()};
    return members_of(key);
}

Result<std::vector<CallArgs>> CallArgs::optional_maps(std::string_view key) const {
    auto list = optional_list(key);
    if (!list) return Error{list.error()};
    std::vector<CallArgs> entries;
    if (!*list) return entries;
    for (const QJsonValue& entry : **list) {
        auto map = of_type(key, entry, QJsonValue::Object);
        if (!map) return Error{map.error()};
        entries.push_back(CallArgs(command_, map->toObject(), std::string(shown(key))));
    }
    return entries;
}

}  // namespace velnor::shell
