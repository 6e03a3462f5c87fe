#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace velnor::shell {

// The one reader of a command's arguments, and the one writer of their error texts:
//   "invalid args `{key}` for command `{command}`: {problem}", where a problem is
//   "command {command} missing required key {key}" for an absent key,
//   "invalid type: {what was sent}, expected {a boolean | a string | an integer | a sequence
//   | a map}" for a value of another JSON type (a fraction is no integer), and
//   "invalid value: integer `{n}`, expected an integer from {least} to {most}" for an
//   integer beyond an int. There is no conversion: "true" is no boolean, "1" no integer.
// Keys a command does not read are ignored.
class CallArgs {
  public:
    // Arguments that are not a JSON object read as an empty one.
    CallArgs(std::string_view command, const QJsonValue& args);

    // A required key: absent is missing; any other type, null included, is refused.
    [[nodiscard]] Result<QString> text(std::string_view key) const;
    [[nodiscard]] Result<bool> flag(std::string_view key) const;
    [[nodiscard]] Result<int> integer(std::string_view key) const;

    // An optional key: absent or null is nothing.
    [[nodiscard]] Result<std::optional<QString>> optional_text(std::string_view key) const;
    [[nodiscard]] Result<std::optional<bool>> optional_flag(std::string_view key) const;
    [[nodiscard]] Result<std::optional<int>> optional_integer(std::string_view key) const;
    [[nodiscard]] Result<std::optional<QJsonArray>> optional_list(std::string_view key) const;
    // A list whose entries must all be texts.
    [[nodiscard]] Result<std::optional<QStringList>> optional_texts(std::string_view key) const;

    // The members of an object-valued key, read by the same rules; the errors of
    // `shown_as` name that key instead of the member. A key that is absent, null or no
    // object reads as an empty object.
    [[nodiscard]] CallArgs members_of(std::string_view key) const;
    [[nodiscard]] CallArgs members_of(std::string_view key, std::string_view shown_as) const;
    // The same, but a value that is neither absent, null nor an object is refused.
    [[nodiscard]] Result<CallArgs> optional_members_of(std::string_view key) const;
    // The entries of a list-valued key, each an object whose members are read by the same
    // rules and whose errors name the list. An absent or null list has no entries; an entry
    // that is no object is refused.
    [[nodiscard]] Result<std::vector<CallArgs>> optional_maps(std::string_view key) const;

    // A key read as the command makes of it itself (a payload, a channel, a directory code).
    [[nodiscard]] QJsonValue value(std::string_view key) const;

    [[nodiscard]] Error invalid(std::string_view key, std::string_view problem) const;
    [[nodiscard]] Error missing(std::string_view key) const;

  private:
    CallArgs(std::string command, QJsonObject object, std::string shown_as);

    [[nodiscard]] Result<std::optional<QJsonValue>> typed(std::string_view key,
                                                          QJsonValue::Type type,
                                                          bool required) const;
    [[nodiscard]] Result<QJsonValue> of_type(std::string_view key, const QJsonValue& value,
                                             QJsonValue::Type type) const;
    [[nodiscard]] Result<std::optional<int>> whole_number(std::string_view key,
                                                          bool required) const;
    [[nodiscard]] std::string_view shown(std::string_view key) const;

    std::string command_;
    QJsonObject object_;
    std::string shown_as_;  // empty: each key under its own name
};

}  // namespace velnor::shell
