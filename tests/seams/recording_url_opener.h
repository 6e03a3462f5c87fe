#pragma once

#include <QString>
#include <memory>

#include "services/opener/url_opener.h"

namespace velnor::shell {

// Appends each address to a file, one a line, instead of opening it.
std::unique_ptr<UrlOpener> make_recording_url_opener(QString log_file);

}  // namespace velnor::shell
