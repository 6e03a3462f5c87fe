#pragma once

#include <QString>

namespace velnor::shell {

// A save dialog's proposed path, made so that the dialog's name field gives the name back
// as it stands. Qt's file dialog reads a '"' in that field as quoting a list of names
// (`Say "hi" now.md` would be saved as `hi.md`), so each '"' in the file name becomes '-',
// the character the front end already puts for a '/' in a title. A folder before the
// name is kept as it is: the dialog opens it without reading it as text.
[[nodiscard]] QString dialog_safe_proposed_path(const QString& proposed);

}  // namespace velnor::shell
