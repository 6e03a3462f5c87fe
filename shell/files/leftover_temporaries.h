#pragma once

#include <QString>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace velnor::shell {

// True when `name` is one that replace_file gives the temporary of `file_name`:
// "." + `file_name` (cut to fit) + "." + a random base-36 number + ".tmp".
bool is_temporary_of(std::string_view name, std::string_view file_name);

// Removes from `folder` the temporaries of `file_names` last changed before `older_than`: what a
// write killed between making its temporary and renaming it left. Only the instance that holds
// the single-instance lock may call it, so no write of another start is under way. Answers how
// many went.
int remove_leftover_temporaries(const QString& folder, const std::vector<std::string>& file_names,
                                std::chrono::system_clock::time_point older_than);

// How old a temporary must be before it counts as left over.
inline constexpr std::chrono::minutes kLeftoverAge{1};

}  // namespace velnor::shell
