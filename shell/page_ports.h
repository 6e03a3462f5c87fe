#pragma once

#include <QString>
#include <optional>

#include "services/opener/url_opener.h"

class QWidget;

namespace velnor::shell {

// The page's own alert, confirm and prompt, which the page waits for: each is answered
// before it returns. A confirm that cannot be shown answers Cancel, a prompt nothing.
class PageDialogs {
  public:
    virtual ~PageDialogs() = default;
    virtual void alert_for_page(QWidget* parent, const QString& message) = 0;
    [[nodiscard]] virtual bool confirm_for_page(QWidget* parent, const QString& message) = 0;
    [[nodiscard]] virtual std::optional<QString> prompt_for_page(QWidget* parent,
                                                                 const QString& message,
                                                                 const QString& default_text) = 0;
};

// What a page of the program's windows hands on. Without dialogs the engine's own boxes
// stand in; without an opener no address leaves the program.
struct PagePorts {
    PageDialogs* dialogs = nullptr;
    UrlOpener* opener = nullptr;
};

}  // namespace velnor::shell
