#include "page_recovery.h"

#include <QTimer>
#include <QWebEngineHistory>
#include <utility>

#include "app_origin.h"
#include "ended_page.h"
#include "page_scripts.h"

namespace velnor::shell {

PageRecovery::PageRecovery(QWebEnginePage* page, PageScripts& scripts)
    : QObject(page), page_(page), scripts_(scripts) {
    scripts_.page_made(page_);
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                on_render_process_ended(status);
            });
    connect(page_, &QWebEnginePage::loadFinished, this, &PageRecovery::on_load_finished);
}

void PageRecovery::navigation_accepted(const QUrl& url, QWebEnginePage::NavigationType type,
                                       bool is_main_frame) {
    if (ends_.gave_up() && is_main_frame && type == QWebEnginePage::NavigationTypeLinkClicked &&
        is_app_origin(url))
        ends_.reset();
}

void PageRecovery::on_render_process_ended(QWebEnginePage::RenderProcessTerminationStatus status) {
    if (status == QWebEnginePage::NormalTerminationStatus) return;
    if (!recovering_ && !ends_.gave_up())
        retry_url_ = page_->url().isEmpty() ? page_->requestedUrl() : page_->url();
    after_end_ = ends_.record(PageEnds::Clock::now());
    recovering_ = true;
    scripts_.process_ended();
    // Loading anything from inside the termination signal is too early for the engine. The
    // page's scripts are given anew only once a first, empty page lives in the new process.
    QTimer::singleShot(0, this, [this] {
        if (after_end_ == AfterPageEnd::Reload)
            page_->load(QUrl(QStringLiteral("about:blank")));
        else
            page_->setHtml(ended_page_html(retry_url_), retry_url_);
    });
}

void PageRecovery::on_load_finished(bool ok) {
    // Only a load that succeeded tells that the page lives in a new process: the load that was
    // under way when the process ended may still report its failure.
    if (!ok || !std::exchange(recovering_, false)) return;
    scripts_.renew(page_);
    if (after_end_ != AfterPageEnd::Reload) return;
    // Back to the entry that ended, which keeps the page's history as a reload does.
    if (page_->history()->canGoBack())
        page_->triggerAction(QWebEnginePage::Back);
    else
        page_->load(retry_url_);
}

}  // namespace velnor::shell
