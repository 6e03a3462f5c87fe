#include "app_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineView>

#include "app.h"
#include "app_origin.h"
#include "app_page.h"
#include "bridge/bridge_endpoint.h"
#include "bridge/page_channels.h"

namespace velnor::shell {

AppWindow::AppWindow(App& app, const config::WindowSettings& settings)
    : QWidget(nullptr), app_(app), label_(settings.label) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(settings.title));
    Qt::WindowFlags flags = Qt::Window;
    if (!settings.decorations) flags |= Qt::FramelessWindowHint;
    if (settings.always_on_top) flags |= Qt::WindowStaysOnTopHint;
    if (!settings.minimizable || !settings.maximizable || !settings.closable) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        if (settings.minimizable) flags |= Qt::WindowMinimizeButtonHint;
        if (settings.maximizable) flags |= Qt::WindowMaximizeButtonHint;
        if (settings.closable) flags |= Qt::WindowCloseButtonHint;
    }
    if (settings.skip_taskbar) flags |= Qt::Tool;
    setWindowFlags(flags);

    const QSize size(static_cast<int>(settings.width), static_cast<int>(settings.height));
    resize(size);
    if (settings.min_width || settings.min_height)
        setMinimumSize(static_cast<int>(settings.min_width.value_or(0)),
                       static_cast<int>(settings.min_height.value_or(0)));
    if (settings.max_width || settings.max_height)
        setMaximumSize(static_cast<int>(settings.max_width.value_or(QWIDGETSIZE_MAX)),
                       static_cast<int>(settings.max_height.value_or(QWIDGETSIZE_MAX)));
    if (!settings.resizable) setFixedSize(size);
    if (settings.x && settings.y) {
        move(static_cast<int>(*settings.x), static_cast<int>(*settings.y));
    } else if (settings.center) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - QPoint(size.width() / 2, size.height() / 2));
        }
    }

    view_ = new QWebEngineView(this);
    page_ = new AppPage(app, app.profile(), view_);
    app.install_page_scripts(page_);
    auto* channel = new QWebChannel(page_);
    channel->registerObject(QStringLiteral("velnorBridge"), new BridgeEndpoint(app, label_, page_));
    channel->registerObject(QStringLiteral("velnorChannels"), new PageChannels(page_));
    page_->setWebChannel(channel);
    view_->setPage(page_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    page_->load(app_asset_url(QString::fromStdString(settings.url)));
    app.windows().add(this);
    if (settings.maximized) setWindowState(windowState() | Qt::WindowMaximized);
    if (settings.fullscreen) setWindowState(windowState() | Qt::WindowFullScreen);
    if (settings.visible) {
        show();
        if (settings.focus) focus_window();
    }
}

AppWindow::~AppWindow() { app_.windows().remove(this); }

void AppWindow::set_window_event_handler(std::function<void(WindowEvent&)> handler) {
    handler_ = std::move(handler);
}

void AppWindow::closeEvent(QCloseEvent* event) {
    if (handler_) {
        WindowEvent window_event{WindowEventKind::CloseRequest};
        handler_(window_event);
        if (window_event.close_cancelled) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void AppWindow::show_window() { show(); }
void AppWindow::hide_window() { hide(); }
void AppWindow::unminimize_window() {
    if (windowState() & Qt::WindowMinimized) setWindowState(windowState() & ~Qt::WindowMinimized);
}
void AppWindow::focus_window() {
    raise();
    activateWindow();
    view_->setFocus();
}

}  // namespace velnor::shell
