/*
 * Gathers the settings of a tray icon in a chainable builder, and build turns them into a live Qt
 * icon with its context menu. Menu choices then reach the menu handler by entry id, and icon
 * activations reach the icon handler as pointer events. The connections hold copies of the
 * handlers and ids, so the builder may be gone by the time they fire.
 */
#include "tray.h"

#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "app.h"
#include "raw_image.h"

namespace velnor::shell {

MenuEntry new_menu_item(std::string id, std::string label, bool enabled) {
    return MenuEntry{std::move(id), std::move(label), enabled, false};
}

MenuEntry new_separator_item() { return MenuEntry{{}, {}, true, true}; }

Menu new_menu(std::vector<MenuEntry> entries) { return Menu{std::move(entries)}; }

std::optional<config::RawImage> get_default_icon(const App& app) {
    return app.context().default_icon;
}

TrayIconBuilder& TrayIconBuilder::icon(config::RawImage image) {
    icon_ = image;
    return *this;
}
TrayIconBuilder& TrayIconBuilder::menu(Menu menu) {
    menu_ = std::move(menu);
    return *this;
}
TrayIconBuilder& TrayIconBuilder::show_menu_on_left_click(bool on) {
    left_click_opens_menu_ = on;
    return *this;
}
TrayIconBuilder& TrayIconBuilder::tooltip(std::string text) {
    tooltip_ = std::move(text);
    return *this;
}
TrayIconBuilder& TrayIconBuilder::on_menu_event(
    std::function<void(App&, const TrayMenuEvent&)> handler) {
    on_menu_ = std::move(handler);
    return *this;
}
TrayIconBuilder& TrayIconBuilder::on_tray_icon_event(
    std::function<void(App&, const TrayPointerEvent&)> handler) {
    on_icon_ = std::move(handler);
    return *this;
}

Result<QSystemTrayIcon*> TrayIconBuilder::build(App& app) {
    // The pixels take four bytes each, so a 32 by 32 image must hold exactly 4096 bytes. The cast
    // makes the product a size_t.
    if (!icon_ || icon_->rgba.size() != size_t(icon_->width) * icon_->height * 4)
        return Error{"tray icon image is missing or has the wrong size"};
    // The icon is a child of the app, which deletes it; callers get a pointer they do not own.
    auto* tray = new QSystemTrayIcon(QIcon(QPixmap::fromImage(image_of(*icon_))), &app);
    tray->setToolTip(QString::fromStdString(tooltip_));

    auto* menu = new QMenu();
    // setContextMenu does not take ownership and a QMenu cannot have a non-widget as parent, so
    // the menu's life is tied to the icon's here.
    QObject::connect(tray, &QObject::destroyed, menu, &QObject::deleteLater);
    for (const MenuEntry& entry : menu_.entries) {
        if (entry.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromStdString(entry.label));
        action->setEnabled(entry.enabled);
        action->setObjectName(QString::fromStdString(entry.id));
        // With the app as context object, the connection ends when the app is destroyed, so the
        // captured reference is not used after that.
        QObject::connect(action, &QAction::triggered, &app,
                         [&app, handler = on_menu_, id = entry.id] {
                             if (handler) handler(app, TrayMenuEvent{id});
                         });
    }
    tray->setContextMenu(menu);

    // Qt reports a finished left click as Trigger; a right click opens the context menu
    // itself and is reported as Context.
    QObject::connect(
        tray, &QSystemTrayIcon::activated, &app,
        [&app, tray, menu, handler = on_icon_,
         left_opens = left_click_opens_menu_](QSystemTrayIcon::ActivationReason why) {
            TrayPointerEvent event;
            switch (why) {
                case QSystemTrayIcon::Trigger:
                    event = {TrayPointerKind::Click, MouseButton::Left, MouseButtonState::Up};
                    // popup returns at once, so the handler below is told of the click while the
                    // menu is open.
                    if (left_opens) menu->popup(tray->geometry().center());
                    break;
                case QSystemTrayIcon::DoubleClick:
                    event = {TrayPointerKind::DoubleClick, MouseButton::Left, MouseButtonState::Up};
                    break;
                case QSystemTrayIcon::MiddleClick:
                    event = {TrayPointerKind::Click, MouseButton::Middle, MouseButtonState::Up};
                    break;
                case QSystemTrayIcon::Context:
                // Reasons without a case of their own are reported as a right click too.
                default:
                    event = {TrayPointerKind::Click, MouseButton::Right, MouseButtonState::Up};
                    break;
            }
            if (handler) handler(app, event);
        });
    tray->show();
    return tray;
}

}  // namespace velnor::shell
