/*
 * Builds the run's seams from two environment variables, checked independently, so either
 * replacement can be active alone.
 */
#include "seams_from_environment.h"

#include "recording_url_opener.h"
#include "scripted_dialog_backend.h"

namespace velnor::testing {

RunSeams seams_from_environment() {
    RunSeams seams;
    // Qt returns an empty string for an unset variable, so unset and empty both leave the member
    // as default-constructed.
    if (const QString answers = qEnvironmentVariable("VELNOR_TEST_DIALOG_ANSWERS");
        !answers.isEmpty())
        seams.dialogs = shell::make_file_scripted_dialog_backend(answers);
    if (const QString log = qEnvironmentVariable("VELNOR_TEST_OPENER_LOG"); !log.isEmpty())
        seams.url_opener = shell::make_recording_url_opener(log);
    return seams;
}

}  // namespace velnor::testing
