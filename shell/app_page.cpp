#include "app_page.h"

#include <QColor>
#include <QTimer>
#include <QUrl>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "app_origin.h"
#include "page_end/page_recovery.h"

namespace velnor::shell {
namespace {

// Receives the address of a window.open or target="_blank" navigation, hands it to the
// opener and goes away: the program never opens a browser window of its own. One that is
// never navigated (window.open() without an address) goes after a while all the same; it
// belongs to its opener's page, so it never outlives the profile.
class ForwardingPage : public QWebEnginePage {
  public:
    static constexpr int kUnusedLifetimeMs = 5000;

    ForwardingPage(UrlOpener* opener, QWebEngineProfile* profile, QObject* opener_page)
        : QWebEnginePage(profile, opener_page), opener_(opener) {
        QTimer::singleShot(kUnusedLifetimeMs, this, &QObject::deleteLater);
    }

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        if (opener_ && is_openable_url(url)) (void)opener_->open_url(url);  // best effort
        deleteLater();
        return false;
    }

  private:
    UrlOpener* opener_;
};

}  // namespace

AppPage::AppPage(PagePorts ports, QWebEngineProfile* profile, PageScripts& scripts, QObject* parent)
    : QWebEnginePage(profile, parent), ports_(ports), recovery_(new PageRecovery(this, scripts)) {
    // What the view shows until the page paints, white by default: the page's own first
    // background instead, so that a window never flashes white before a dark page.
    setBackgroundColor(QColor(QRgb(VELNOR_PAGE_BACKGROUND)));
    settings()->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    // The engine refuses navigator.clipboard.writeText (the copy buttons) unless the page may
    // use the clipboard. Reading stays refused: JavascriptCanPaste is left off. Main frames
    // here are the app's own origin only, and Chromium's default permissions policy keeps
    // the async clipboard from cross-origin frames.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
}

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
    recovery_->navigation_accepted(url, type, is_main_frame);
    if (is_app_origin(url) || url.scheme() == "about" || url.scheme() == "data" ||
        url.scheme() == "blob")
        return true;
    if (!is_main_frame) return url.scheme() == "https" || url.scheme() == "http";
    if (type == NavigationTypeLinkClicked && ports_.opener && is_openable_url(url))
        (void)ports_.opener->open_url(url);  // best effort, like the link script
    return false;
}

QWebEnginePage* AppPage::createWindow(WebWindowType) {
    return new ForwardingPage(ports_.opener, profile(), this);
}

// Without the program's dialogs the engine's own boxes stand in; their titles name the
// page's address.
void AppPage::javaScriptAlert(const QUrl& security_origin, const QString& message) {
    if (!ports_.dialogs) return QWebEnginePage::javaScriptAlert(security_origin, message);
    ports_.dialogs->alert_for_page(QWebEngineView::forPage(this), message);
}

bool AppPage::javaScriptConfirm(const QUrl& security_origin, const QString& message) {
    if (!ports_.dialogs) return QWebEnginePage::javaScriptConfirm(security_origin, message);
    return ports_.dialogs->confirm_for_page(QWebEngineView::forPage(this), message);
}

bool AppPage::javaScriptPrompt(const QUrl& security_origin, const QString& message,
                               const QString& default_text, QString* result) {
    if (!ports_.dialogs)
        return QWebEnginePage::javaScriptPrompt(security_origin, message, default_text, result);
    const auto answer =
        ports_.dialogs->prompt_for_page(QWebEngineView::forPage(this), message, default_text);
    if (!answer) return false;
    *result = *answer;
    return true;
}

}  // namespace velnor::shell
