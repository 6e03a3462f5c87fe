#include "app_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <algorithm>
#include <memory>
#include <utility>

#include "app.h"
#include "app_origin.h"
#include "app_page.h"
#include "bridge/bridge_endpoint.h"
#include "bridge/page_channels.h"
#include "spelling/personal_words.h"

namespace velnor::shell {
namespace {

// "Add to dictionary" after the engine's suggestions for a misspelt word. A list that cannot be
// written leaves the word as it was: the menu has gone and there is no page to say so in.
void add_to_dictionary_item(QWebEngineView* view, QMenu* menu) {
    const QWebEngineContextMenuRequest* request = view->lastContextMenuRequest();
    if (!request || !is_personal_word(request->misspelledWord())) return;
    const QStringList suggestions = request->spellCheckerSuggestions();
    QAction* after_suggestions = nullptr;
    for (QAction* action : menu->actions()) {
        if (!suggestions.contains(action->text())) break;
        after_suggestions = action;
    }
    const QList<QAction*> actions = menu->actions();
    const qsizetype next = after_suggestions ? actions.indexOf(after_suggestions) + 1 : 0;
    auto* add = new QAction(QStringLiteral("Add to &dictionary"), menu);
    QObject::connect(add, &QAction::triggered, view,
                     [path = personal_words_path(*view->page()->profile()),
                      word = request->misspelledWord()] { (void)add_personal_word(path, word); });
    menu->insertAction(next < actions.size() ? actions[next] : nullptr, add);
}

// The engine's menu, less what does not belong in an app: no reload, no page source, no
// navigation, saving or inspecting. Editing and copying stay, as do spelling suggestions
// (which are no page actions).
QMenu* app_context_menu(QWebEngineView* view) {
    static constexpr QWebEnginePage::WebAction kKept[] = {
        QWebEnginePage::Undo,
        QWebEnginePage::Redo,
        QWebEnginePage::Cut,
        QWebEnginePage::Copy,
        QWebEnginePage::Paste,
        QWebEnginePage::PasteAndMatchStyle,
        QWebEnginePage::SelectAll,
        QWebEnginePage::CopyLinkToClipboard,
        QWebEnginePage::CopyImageToClipboard,
        QWebEnginePage::CopyImageUrlToClipboard,
        QWebEnginePage::Unselect,
    };
    QMenu* menu = view->createStandardContextMenu();
    for (int a = 0; a < QWebEnginePage::WebActionCount; ++a) {
        const auto action = static_cast<QWebEnginePage::WebAction>(a);
        if (std::find(std::begin(kKept), std::end(kKept), action) != std::end(kKept)) continue;
        menu->removeAction(view->page()->action(action));
    }
    // Separators left at an end or next to each other.
    QAction* previous = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() && (!previous || previous->isSeparator()))
            menu->removeAction(action);
        else
            previous = action;
    }
    if (previous && previous->isSeparator()) menu->removeAction(previous);
    add_to_dictionary_item(view, menu);
    return menu;
}

}  // namespace

AppWindow::AppWindow(App& app, const config::WindowSettings& settings, WindowListing listing)
    : QWidget(nullptr), app_(app), label_(settings.label) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(settings.title));
    set_window_flags(settings);
    set_geometry(settings);
    make_web_view();
    page_->load(app_asset_url(QString::fromStdString(settings.url)));
    if (listing == WindowListing::Prepared) {
        app.windows().hold_prepared(this);
        return;
    }
    app.windows().add(this);
    show_as_configured(settings);
}

void AppWindow::set_window_flags(const config::WindowSettings& settings) {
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
}

void AppWindow::set_geometry(const config::WindowSettings& settings) {
    wanted_size_ = QSize(static_cast<int>(settings.width), static_cast<int>(settings.height));
    centred_ = settings.center && !(settings.x && settings.y);
    if (settings.resizable) {
        const QSize minimum(static_cast<int>(settings.min_width.value_or(0)),
                            static_cast<int>(settings.min_height.value_or(0)));
        limits_ = {minimum,
                   QSize(static_cast<int>(settings.min_width_floor.value_or(minimum.width())),
                         static_cast<int>(settings.min_height_floor.value_or(minimum.height())))};
    } else {
        limits_ = {wanted_size_, wanted_size_};
        setFixedSize(wanted_size_);
    }
    setMinimumSize(limits_.minimum);
    if (settings.max_width || settings.max_height)
        setMaximumSize(static_cast<int>(settings.max_width.value_or(QWIDGETSIZE_MAX)),
                       static_cast<int>(settings.max_height.value_or(QWIDGETSIZE_MAX)));
    // Before it is shown, a window opens on the screen at its position, else on the primary
    // one (what Qt would guess from its first geometry is any screen).
    QScreen* screen = QGuiApplication::primaryScreen();
    if (settings.x && settings.y) {
        move(static_cast<int>(*settings.x), static_cast<int>(*settings.y));
        if (QScreen* at = QGuiApplication::screenAt(pos())) screen = at;
    }
    // The window manager's frame is not known before the window is shown; until then the
    // window fits without it.
    fit_to_screen(screen, {});
    follow_work_area();
}

void AppWindow::fit_to_screen(QScreen* screen, const QMargins& frame) {
    if (!screen) return;
    // A window of fixed size has that as its minimum and floor, so it keeps it.
    const WindowPlacement placement =
        centred_fit(wanted_size_, limits_, screen->availableGeometry(), frame);
    // Lowered first, so that the window manager takes the smaller size.
    setMinimumSize(placement.inner_minimum);
    resize(placement.inner_size);
    if (centred_) move(placement.frame_position);
}

// A panel that starts or ends after the window (a desktop session starts its panel and the
// programs it autostarts side by side), or a new screen size, changes the work area.
void AppWindow::follow_work_area() {
    for (QScreen* screen : QGuiApplication::screens())
        connect(screen, &QScreen::availableGeometryChanged, this, [this, screen] {
            if (screen == this->screen()) refit_to_work_area(screen);
        });
}

void AppWindow::refit_to_work_area(QScreen* screen) {
    const QRect area = screen->availableGeometry();
    // The window manager fits a maximised or full-screen window itself.
    if (isMaximized() || isFullScreen() || area.contains(frameGeometry()))
        setMinimumSize(centred_fit(wanted_size_, limits_, area, frame_).inner_minimum);
    else
        fit_to_screen(screen, frame_);
}

void AppWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    refit_once_framed();
}

void AppWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refit_once_framed();
}

// Once the window manager has put its frame around the window, the frame must fit the area too.
void AppWindow::refit_once_framed() {
    if (!fit_pending_ || !isVisible()) return;
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (frame.isNull()) return;
    // Before the refit, whose own resize comes back here.
    fit_pending_ = false;
    frame_ = frame;
    QScreen* screen = this->screen();
    if (screen && !screen->availableGeometry().contains(outer)) fit_to_screen(screen, frame);
}

// The view with its page and bridge, and the program's context menu.
void AppWindow::make_web_view() {
    view_ = new QWebEngineView(this);
    page_ = new AppPage(app_.page_ports(), app_.profile(), app_.page_scripts(), view_);
    auto* channel = new QWebChannel(page_);
    channel->registerObject(QStringLiteral("velnorBridge"),
                            new BridgeEndpoint(app_, label_, page_));
    channel->registerObject(QStringLiteral("velnorChannels"), new PageChannels(page_));
    page_->setWebChannel(channel);
    view_->setPage(page_);
    // The engine starts each page at its own default; the program's level holds from the first
    // paint and after every load.
    view_->setZoomFactor(app_.page_zoom());
    connect(page_, &QWebEnginePage::loadFinished, view_,
            [this] { view_->setZoomFactor(app_.page_zoom()); });
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, view_, [this](const QPoint& at) {
        QMenu* menu = app_context_menu(view_);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (menu->isEmpty()) {
            delete menu;
            return;
        }
        menu->popup(view_->mapToGlobal(at));
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

void AppWindow::show_as_configured(const config::WindowSettings& settings) {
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

// Keys typed meanwhile go, once the window has the focus, to whatever has the focus in its page
// (the X server holds those typed after a global shortcut until then): the page moves that
// first. A page whose renderer is busy or gone is not waited for long.
void AppWindow::bring_forward() {
    constexpr int kPageAnswerWaitMs = 150;
    show_window();
    auto focused = std::make_shared<bool>(false);
    auto focus = [this, alive = std::weak_ptr(alive_), focused] {
        if (!alive.expired() && !std::exchange(*focused, true)) focus_window();
    };
    page_->runJavaScript(QStringLiteral("window.dispatchEvent(new Event('bringforward'))"),
                         QWebEngineScript::MainWorld, [focus](const QVariant&) { focus(); });
    QTimer::singleShot(kPageAnswerWaitMs, this, focus);
}

}  // namespace velnor::shell
