// The baseline of the bridge benchmark: a bare QWebChannel round trip (a page calls an
// invokable, the host answers through a signal) with no check, key or dispatch.
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QJsonObject>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

class Echo : public QObject {
    Q_OBJECT
  public:
    Q_INVOKABLE void invoke(int id, const QJsonValue& args) {
        emit reply(QJsonObject{{"id", id}, {"ok", true}, {"value", args}});
    }
  signals:
    void reply(const QJsonObject& message);
};

class PageHandler : public QWebEngineUrlSchemeHandler {
  public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        auto* buffer = new QBuffer(job);
        buffer->setData("<!doctype html><title>bare</title>");
        buffer->open(QIODevice::ReadOnly);
        job->reply("text/html", buffer);
    }
};

int main(int argc, char** argv) {
    QWebEngineUrlScheme scheme("bare");
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
    QApplication app(argc, argv);
    QWebEngineProfile profile("bare-channel");
    profile.installUrlSchemeHandler("bare", new PageHandler(&profile));

    QFile lib(":/qtwebchannel/qwebchannel.js");
    lib.open(QIODevice::ReadOnly);
    QWebEngineScript script;
    script.setSourceCode(QString::fromUtf8(lib.readAll()) + R"(
      new QWebChannel(qt.webChannelTransport, (channel) => {
        const echo = channel.objects.echo
        const pending = new Map()
        let next = 1
        echo.reply.connect((m) => { pending.get(m.id)(m.value); pending.delete(m.id) })
        window.bareInvoke = (args) => new Promise((resolve) => {
          const id = next++
          pending.set(id, resolve)
          echo.invoke(id, args)
        })
      })
    )");
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::MainWorld);

    int code = 0;
    {
        QWebEngineView view;
        auto* page = new QWebEnginePage(&profile, &view);
        page->scripts().insert(script);
        QWebChannel channel;
        Echo echo;
        channel.registerObject("echo", &echo);
        page->setWebChannel(&channel);
        view.setPage(page);
        page->load(QUrl("bare://app/index.html"));
        view.show();
        code = app.exec();
        delete page;
    }
    return code;
}

#include "bare_channel.moc"
