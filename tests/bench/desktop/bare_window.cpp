// The baseline of the start-up benchmark: a bare Qt WebEngine window loading a one-line
// page from a custom secure scheme, with no services, bridge or embedded table.
#include <QApplication>
#include <QBuffer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace {

class OnePageHandler : public QWebEngineUrlSchemeHandler {
  public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    // The requested path is not looked at: whatever URL of the scheme is asked for, the same
    // script is the answer.
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        // The job is the buffer's parent, so the bytes stay readable while the reply is sent and
        // go away with the job.
        auto* buffer = new QBuffer(job);
        buffer->setData(
            "<script>window.__started = performance.timeOrigin + performance.now()</script>");
        buffer->open(QIODevice::ReadOnly);
        job->reply("text/html", buffer);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QWebEngineUrlScheme scheme("bare");
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                    QWebEngineUrlScheme::LocalAccessAllowed);
    // Custom schemes have to be registered before the application object is made.
    QWebEngineUrlScheme::registerScheme(scheme);
    QApplication app(argc, argv);
    QWebEngineProfile profile("bare");
    profile.installUrlSchemeHandler("bare", new OnePageHandler(&profile));
    {
        QWebEngineView view;
        // A profile must outlive its pages: it is declared outside this block, and the page is
        // deleted by hand before the view and the profile go.
        auto* page = new QWebEnginePage(&profile, &view);
        view.setPage(page);
        view.resize(1200, 800);
        page->load(QUrl("bare://app/index.html"));
        view.show();
        const int code = app.exec();
        delete page;
        return code;
    }
}
