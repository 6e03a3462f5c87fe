#pragma once

#include <QWebEnginePage>

#include "page_ports.h"

namespace velnor::shell {

class PageRecovery;
class PageScripts;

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
    AppPage(PagePorts ports, QWebEngineProfile* profile, PageScripts& scripts, QObject* parent);

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& security_origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& security_origin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& security_origin, const QString& message,
                          const QString& default_text, QString* result) override;

  private:
    PagePorts ports_;
    PageRecovery* recovery_;
};

}  // namespace velnor::shell
