#pragma once

#include <QObject>
#include <QUrl>
#include <QWebEnginePage>

#include "page_ends.h"

namespace velnor::shell {

class PageScripts;

// What a page of the program's windows does once its render process ended other than normally:
// it loads something small in the new process, gets its page scripts anew there and goes back to
// where it was. A page whose process keeps ending gives way to a plain page that says so, until
// the user tries again.
class PageRecovery : public QObject {
  public:
    PageRecovery(QWebEnginePage* page, PageScripts& scripts);

    // A navigation the page is about to accept: the plain page's "Try again" gives the page that
    // kept ending a fresh count.
    void navigation_accepted(const QUrl& url, QWebEnginePage::NavigationType type,
                             bool is_main_frame);

  private:
    void on_render_process_ended(QWebEnginePage::RenderProcessTerminationStatus status);
    void on_load_finished(bool ok);

    QWebEnginePage* page_;
    PageScripts& scripts_;
    PageEnds ends_;
    AfterPageEnd after_end_ = AfterPageEnd::Reload;
    bool recovering_ = false;  // from an end until the first load in the new process
    QUrl retry_url_;           // where the page was when its process ended
};

}  // namespace velnor::shell
