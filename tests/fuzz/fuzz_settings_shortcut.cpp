// A settings file's bytes as the user may have edited them: the trimmed text, the start
// flag's rule and the shortcut grammar, whose display text must parse back to itself.
#include <cstdint>
#include <cstdlib>

#include "services/global_shortcut/shortcut.h"
#include "settings_files.h"

using velnor::shell::parse_shortcut_text;
using velnor::shell::shortcut_display_text;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::string text = velnor::settings_text_from_bytes(bytes);
    if (text.size() > bytes.size()) std::abort();

    for (std::string_view input : {std::string_view(text), std::string_view(bytes)}) {
        auto parsed = parse_shortcut_text(input);
        if (!parsed.ok()) continue;
        auto again = parse_shortcut_text(shortcut_display_text(*parsed));
        if (!again.ok() || !(*again == *parsed)) std::abort();
    }
    return 0;
}
