// A request path as a page or a link may write it: the scheme handler answers an embedded
// file or index.html, and never a file that the build did not embed.
#include <QUrl>
#include <cstdint>
#include <cstdlib>

#include "asset_scheme_handler.h"
#include "asset_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString tail =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto& table = velnor::assets::embedded_asset_table();
    for (const QUrl& url :
         {QUrl("velnor://app/" + tail), QUrl("velnor://app" + tail), QUrl(tail)}) {
        auto answer = velnor::shell::answer_asset_request(table, url);
        if (!answer) continue;
        auto again = table.get(answer->path.toStdString());
        if (!again || *again != answer->bytes) std::abort();
        (void)velnor::shell::mime_type_for_path(answer->path);
    }
    return 0;
}
