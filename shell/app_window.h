#pragma once

#include <QMargins>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "window_fit.h"
#include "window_settings.h"

class QScreen;
class QWebEngineView;

namespace velnor::shell {

class App;
class AppPage;

enum class WindowEventKind { CloseRequest, Other };

// A listed window is one of the open windows from the start; a prepared one loads its page
// hidden and joins them when it is shown (WindowManager::list_prepared).
enum class WindowListing { Listed, Prepared };

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::Other;
    bool close_cancelled = false;
    void cancel_close_request() { close_cancelled = true; }
};

// A top-level window with one web view on an embedded page.
class AppWindow : public QWidget {
    Q_OBJECT
  public:
    AppWindow(App& app, const config::WindowSettings& settings,
              WindowListing listing = WindowListing::Listed);
    ~AppWindow() override;

    [[nodiscard]] const std::string& label() const { return label_; }
    [[nodiscard]] AppPage* page() const { return page_; }
    [[nodiscard]] QWebEngineView* view() const { return view_; }

    void set_window_event_handler(std::function<void(WindowEvent&)> handler);

    void show_window();
    void hide_window();
    void unminimize_window();
    void focus_window();
    // Shows the window and gives it the keyboard focus once its page has heard the event
    // "bringforward" on its window, so that the page can first move its own focus where the keys
    // about to come should land; without an answer soon, it goes ahead.
    void bring_forward();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The set-up, in order.
    void set_window_flags(const config::WindowSettings& settings);
    void set_geometry(const config::WindowSettings& settings);
    // The wanted size, or as much of `screen`'s available area as there is, with `frame` around
    // it; centred there when the settings say so. The minimum follows a small area down.
    void fit_to_screen(QScreen* screen, const QMargins& frame);
    void refit_once_framed();
    // Where the work area changes later, the minimum follows it, and a window that no longer fits
    // is fitted again.
    void follow_work_area();
    void refit_to_work_area(QScreen* screen);
    void make_web_view();
    void show_as_configured(const config::WindowSettings& settings);

    App& app_;
    std::string label_;
    QWebEngineView* view_ = nullptr;
    AppPage* page_ = nullptr;
    std::function<void(WindowEvent&)> handler_;
    QSize wanted_size_;
    SizeLimits limits_;
    bool centred_ = false;
    bool fit_pending_ = true;  // until the window manager's frame is known
    QMargins frame_;           // the window manager's frame, once known
    // Gone as the window starts going, before its page: the page answers every script call still
    // pending as it is destroyed, when this is no longer a window to focus.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace velnor::shell
