#pragma once

#include <QWebEnginePage>

#include "page_ends.h"
#include "page_ports.h"

namespace velnor::shell {

// A page of one of the program's windows: it stays on the app origin. Links and
// window.open to outside http(s), mailto and tel addresses go to the system opener; a
// dropped file is the page's to handle and never replaces it; a page whose render process
// ended is started again where it was, unless its process keeps ending: then it gives way to a
// plain page that says so, until the user tries again. The page's alert, confirm and prompt are
// the program's own boxes, titled with its name. Until it paints, it shows the start page's
// background.
class AppPage : public QWebEnginePage {
    Q_OBJECT
  public:
    AppPage(PagePorts ports, QWebEngineProfile* profile, QObject* parent);

  signals:
    // The page's render process ended other than normally.
    void process_ended();
    // After that, the page has loaded something small in a new process and is about to go back
    // to where it was: the moment its page scripts reach the new process.
    void live_again();

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& security_origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& security_origin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& security_origin, const QString& message,
                          const QString& default_text, QString* result) override;

  private:
    void on_render_process_ended(RenderProcessTerminationStatus status);
    void on_load_finished(bool ok);

    PagePorts ports_;
    PageEnds ends_;
    AfterPageEnd after_end_ = AfterPageEnd::Reload;
    bool recovering_ = false;  // from an end until the first load in the new process
    QUrl retry_url_;           // where the page was when its process ended
};

}  // namespace velnor::shell
