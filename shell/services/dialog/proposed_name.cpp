/*
 * Scans only the text after the last slash; with no slash, lastIndexOf gives -1, so the scan
 * starts at 0.
 */
#include "proposed_name.h"

namespace velnor::shell {

QString dialog_safe_proposed_path(const QString& proposed) {
    const qsizetype name_start = proposed.lastIndexOf(u'/') + 1;
    QString safe = proposed;
    for (qsizetype i = name_start; i < safe.size(); ++i)
        if (safe[i] == u'"') safe[i] = u'-';
    return safe;
}

}  // namespace velnor::shell
