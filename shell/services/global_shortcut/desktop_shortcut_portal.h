#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <string>

#include "global_shortcut_backend.h"

class QDBusObjectPath;
class QDBusMessage;

namespace velnor::shell {

// What the desktop answered to a binding.
struct PortalAnswer {
    enum class Outcome {
        Bound,     // `text`: the trigger the desktop reports in force, maybe empty
        NoPortal,  // the desktop has no shortcut portal; `text` says what failed
        Refused,   // the portal did not bind it; `text` says why
    };
    Outcome outcome;
    std::string text;
};

// One global shortcut through the desktop's portal, org.freedesktop.portal.GlobalShortcuts on
// the session bus: one session, under a token that is the same at every start, so that the
// desktop keeps one entry for the program (a new token would make a new entry, whose key the
// old one still holds), and one shortcut in it.
class DesktopShortcutPortal : public QObject {
    Q_OBJECT
  public:
    using Answer = std::function<void(PortalAnswer)>;
    using Listener = std::function<void(ShortcutState, const QString& activation_token)>;

    // The shortcut's id and description as the desktop lists them.
    static constexpr const char* kShortcutId = "quick-note";
    static constexpr const char* kDescription = "Open a quick note";
    static constexpr const char* kSessionToken = "velnor_quick_note";

    explicit DesktopShortcutPortal(QDBusConnection bus, QObject* parent = nullptr);

    // Hears each press (Activated) and release (Deactivated) of the bound shortcut.
    void set_listener(Listener listener) { listener_ = std::move(listener); }
    // Asks the desktop to bind the shortcut with `preferred_trigger` (the XDG form); the session
    // is made at the first binding. One binding at a time: the caller waits for the answer.
    void bind(const QString& preferred_trigger, Answer answer);

  private slots:
    void on_activated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                      const QVariantMap& options);
    void on_deactivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                        const QVariantMap& options);

  private:
    using Response = std::function<void(uint code, const QVariantMap& results)>;

    void bind_in_session(const QString& preferred_trigger, Answer answer);
    // Calls one of the portal's request methods, `options` last among `arguments`, and hands
    // its Response to `done`; a call the bus refuses answers through `failed`.
    void request(const QString& method, QVariantList arguments, QVariantMap options, Response done,
                 std::function<void(const QDBusMessage&)> failed);
    [[nodiscard]] QVariant shortcuts_argument(const QString& preferred_trigger) const;
    void report(const QString& session, const QString& id, ShortcutState state,
                const QVariantMap& options);

    QDBusConnection bus_;
    QString session_;
    Listener listener_;
    int requests_ = 0;
};

}  // namespace velnor::shell
