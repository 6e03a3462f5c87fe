#include "app_page.h"

#include "app.h"
#include "app_origin.h"
#include "url_opener.h"

namespace velnor::shell {
namespace {

// Receives the address of a window.open or target="_blank" navigation, hands it to the
// opener and goes away: the program never opens a browser window of its own.
class ForwardingPage : public QWebEnginePage {
  public:
    ForwardingPage(App& app, QWebEngineProfile* profile) : QWebEnginePage(profile), app_(app) {}

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        if (is_openable_url(url)) (void)app_.url_opener().open_url(url);  // best effort
        deleteLater();
        return false;
    }

  private:
    App& app_;
};

}  // namespace

AppPage::AppPage(App& app, QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), app_(app) {}

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
    if (is_app_origin(url) || url.scheme() == "about" || url.scheme() == "data" ||
        url.scheme() == "blob")
        return true;
    if (!is_main_frame) return url.scheme() == "https" || url.scheme() == "http";
    if (type == NavigationTypeLinkClicked && is_openable_url(url))
        (void)app_.url_opener().open_url(url);  // best effort, like the link script
    return false;
}

QWebEnginePage* AppPage::createWindow(WebWindowType) { return new ForwardingPage(app_, profile()); }

}  // namespace velnor::shell
