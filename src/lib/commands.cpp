/*
 * Carries out the named commands a page can call: dispatch_command finds the function in a table,
 * and that function reads its arguments and answers through the reply. Changes to the shortcut and
 * to the minimized start wait their turn in the settings queue and answer later, while the zoom
 * change is written and answered directly. Settings are written to file before the state in memory
 * changes, so a failed write leaves the old value in force.
 */
#include "commands.h"

#include <QJsonObject>
#include <cmath>
#include <functional>
#include <map>

#include "app.h"
#include "call_args.h"
#include "desktop_shortcut.h"
#include "quick_note_window.h"
#include "services/global_shortcut/global_shortcut_service.h"
#include "services/notification/notification_service.h"
#include "settings_files.h"
#include "settings_state.h"
#include "settings_writes.h"
#include "shortcut_handler.h"
#include "shortcut_notice.h"
#include "shortcut_status.h"
#include "spelling.h"
#include "zoom_levels.h"

namespace velnor {
namespace {

using shell::CallArgs;
using shell::CommandReply;

void get_app_version(shell::App& app, const ProgramServices&, const CallArgs&,
                     CommandReply& reply) {
    reply(QJsonValue(QString::fromStdString(app.context().package_identity.version.to_string())));
}

void open_quick_note(shell::App& app, const ProgramServices&, const CallArgs&,
                     CommandReply& reply) {
    open_quick_note_window(app);
    reply(QJsonValue());
}

// Answers from the state in memory, not from the file; the setter changes that state once its
// write has succeeded.
void get_start_minimized(shell::App& app, const ProgramServices&, const CallArgs&,
                         CommandReply& reply) {
    reply(QJsonValue(app.get_app_state<StartupConfig>().start_minimized()));
}

void set_start_minimized(shell::App& app, const ProgramServices& services, const CallArgs& args,
                         CommandReply& reply) {
    auto enabled = args.flag("enabled");
    // A bad argument is answered at once and nothing enters the queue.
    if (!enabled) return reply(Error{enabled.error()});
    SettingsWrites& writes = services.settings_writes;
    // The reply is captured by copy because the reference ends with this call, while the queued
    // work may run later. The app and the writes are captured by reference and have to outlive it.
    writes.enqueue([&app, &writes, on = *enabled, reply](const SettingsWrites::Finish& finish) {
        // The file first: a value that cannot be kept for the next start is not taken for this
        // one.
        writes.write(settings_file_path(app, kStartMinimizedSetting), on ? "true" : "false",
                     [&app, on, reply, finish](const Result<void>& written) {
                         if (!written)
                             reply(Error{written.error()});
                         else {
                             app.get_app_state<StartupConfig>().set_start_minimized(on);
                             reply(QJsonValue());
                         }
                         // Reached on success and failure alike, since the queue is told through
                         // it that this change is over.
                         finish();
                     });
    });
}

void send_notification(shell::App&, const ProgramServices& services, const CallArgs& args,
                       CommandReply& reply) {
    auto title = args.text("title");
    if (!title) return reply(Error{title.error()});
    auto body = args.text("body");
    if (!body) return reply(Error{body.error()});
    // The callback keeps its own copy of the reply, as it may run after this function has
    // returned. The page gets null on success, not the notification's id.
    services.notifications.show_notification(*title, *body,
                                             [reply](Result<shell::NotificationId> shown) {
                                                 if (!shown) return reply(Error{shown.error()});
                                                 reply(QJsonValue());
                                             });
}

void get_quick_note_shortcut(shell::App& app, const ProgramServices&, const CallArgs&,
                             CommandReply& reply) {
    reply(QJsonValue(QString::fromStdString(app.get_app_state<ShortcutConfig>().shortcut())));
}

void get_quick_note_shortcut_status(shell::App& app, const ProgramServices&, const CallArgs&,
                                    CommandReply& reply) {
    // All four fields of the answer are taken from this one snapshot, so they describe the same
    // moment. With a failure set, for example, active is false and error holds its text.
    const ShortcutStatus::Snapshot status = app.get_app_state<ShortcutStatus>().snapshot();
    const auto text_or_null = [](const std::optional<std::string>& text) {
        return text ? QJsonValue(QString::fromStdString(*text)) : QJsonValue();
    };
    // `desktopTrigger`: what the desktop reports in force while it holds the shortcut; `command`:
    // what to bind in the desktop's own settings where it lets no program set one.
    reply(QJsonValue(
        QJsonObject{{"active", !status.failure},
                    {"error", text_or_null(status.failure)},
                    {"desktopTrigger", text_or_null(status.desktop_trigger)},
                    {"command", status.no_portal ? QJsonValue(kQuickNoteCommand) : QJsonValue()}}));
}

// The change of the shortcut, once every earlier settings change is through.
void change_quick_note_shortcut(shell::App& app, const ProgramServices& services,
                                const std::string& new_text, const CommandReply& reply,
                                const SettingsWrites::Finish& finish) {
    // For outcomes known before this function returns: it replies, then ends the turn in the
    // queue.
    const auto answer = [&reply, &finish](Result<QJsonValue> result) {
        reply(std::move(result));
        finish();
    };
    // Read when the change gets its turn, not when the page asked, so it reflects the changes
    // queued before it.
    const std::string current_text = app.get_app_state<ShortcutConfig>().shortcut();
    // The desktop answers later: its reply holds copies, not the references `answer` holds.
    if (services.road == shell::ShortcutRoad::DesktopPortal)
        return set_shortcut_through_desktop(app, services, new_text,
                                            [reply, finish](Result<QJsonValue> result) {
                                                reply(std::move(result));
                                                finish();
                                            });
    // Parsed before anything is unregistered, so malformed text leaves the current shortcut
    // working.
    auto wanted = shell::parse_shortcut_text(new_text);
    if (!wanted) return answer(Error{"Invalid shortcut format: " + wanted.error()});

    shell::GlobalShortcutService& shortcuts = services.shortcuts;
    const auto current = shell::parse_shortcut_text(current_text);
    // The current shortcut is released first, so choosing the same one again does not meet its own
    // registration. The flag is true only if it parsed and was really released, which tells later
    // steps whether there is something to restore.
    const bool current_was_registered = current && shortcuts.unregister_shortcut(*current).ok();
    // The settings page still shows the current shortcut after a refusal, so it keeps working.
    // Should that fail too there is nothing more to try: the answer names the first failure,
    // the status this one.
    const auto restore_current = [&app, &shortcuts, current, current_was_registered] {
        // Without a released shortcut there is nothing to put back, and current may be empty, so
        // it must not be dereferenced below.
        if (!current_was_registered) return;
        if (auto again = shortcuts.register_shortcut(*current, &on_quick_note_shortcut); !again)
            app.get_app_state<ShortcutStatus>().set_failed(again.error());
    };
    if (auto registered = shortcuts.register_shortcut(*wanted, &on_quick_note_shortcut);
        !registered) {
        restore_current();
        return answer(Error{"Failed to register shortcut: " + registered.error()});
    }
    // A shortcut that the next start would not find is not taken: the change is refused whole.
    services.settings_writes.write(settings_file_path(app, kShortcutSetting), new_text,
                                   [&app, &shortcuts, wanted = *wanted, restore_current, new_text,
                                    reply, finish](const Result<void>& written) {
                                       // At this point the new shortcut is registered but not kept
                                       // on file, so both halves are undone: the new one goes,
                                       // then the old one returns.
                                       if (!written) {
                                           // Whatever the service answers, the current one is
                                           // registered again next.
                                           (void)shortcuts.unregister_shortcut(wanted);
                                           restore_current();
                                           reply(Error{written.error()});
                                           finish();
                                           return;
                                       }
                                       app.get_app_state<ShortcutStatus>().set_registered();
                                       // The desktop notice of a shortcut that failed at start
                                       // would now say something untrue.
                                       app.get_app_state<ShortcutNotice>().withdraw();
                                       // Only from here on does get_quick_note_shortcut answer
                                       // with the new text; every failure path leaves the old one
                                       // there.
                                       app.get_app_state<ShortcutConfig>().set_shortcut(new_text);
                                       reply(QJsonValue());
                                       finish();
                                   });
}

void set_quick_note_shortcut(shell::App& app, const ProgramServices& services, const CallArgs& args,
                             CommandReply& reply) {
    auto text = args.text("shortcut");
    if (!text) return reply(Error{text.error()});
    // The text is converted to an owned string and the reply copied, because the arguments do not
    // outlast this call. The services are held by reference and must still exist when the turn
    // comes.
    services.settings_writes.enqueue([&app, &services, new_text = text->toStdString(),
                                      reply](const SettingsWrites::Finish& finish) {
        change_quick_note_shortcut(app, services, new_text, reply, finish);
    });
}

// One step of the zoom of both windows' pages, kept for the next start first, as every setting.
// Answers the new level in percent.
void change_zoom(shell::App& app, const ProgramServices&, const CallArgs& args,
                 CommandReply& reply) {
    auto step_text = args.text("step");
    if (!step_text) return reply(Error{step_text.error()});
    const std::optional<ZoomStep> step = parse_zoom_step(step_text->toStdString());
    if (!step) return reply(args.invalid("step", "expected \"in\", \"out\" or \"reset\""));
    // Rounded, not truncated: a factor of 1.15 times 100 comes out just below 115 in doubles and
    // would be cut to 114.
    const int current = static_cast<int>(std::lround(app.page_zoom() * 100));
    const int percent = next_zoom_percent(current, *step);
    // The outcome of this write is known on return, so the reply needs no callback. On failure the
    // pages keep their present zoom.
    if (auto written =
            write_settings_file(settings_file_path(app, kZoomSetting), std::to_string(percent));
        !written)
        return reply(Error{written.error()});
    // Dividing by a double keeps the fraction: 110 becomes 1.1, where whole numbers would give 1.
    app.set_page_zoom(percent / 100.0);
    reply(QJsonValue(percent));
}

using Command = void (*)(shell::App&, const ProgramServices&, const CallArgs&, CommandReply&);

// Built once, at the first call, and shared afterwards. The transparent comparison lets a lookup
// use other string types without building a std::string.
const std::map<std::string, Command, std::less<>>& command_table() {
    static const std::map<std::string, Command, std::less<>> table = {
        {"get_app_version", &get_app_version},
        {"open_quick_note", &open_quick_note},
        {"get_start_minimized", &get_start_minimized},
        {"set_start_minimized", &set_start_minimized},
        {"send_notification", &send_notification},
        {"get_quick_note_shortcut", &get_quick_note_shortcut},
        {"set_quick_note_shortcut", &set_quick_note_shortcut},
        {"get_quick_note_shortcut_status", &get_quick_note_shortcut_status},
        {"change_zoom", &change_zoom},
        {"get_spelling", &get_spelling},
        {"set_spelling", &set_spelling},
    };
    return table;
}

}  // namespace

// False means that no command has this name and the reply was not used, so answering is left to
// the caller. True means only that the command was started: it may have replied with an error, or
// may reply later.
bool dispatch_command(shell::App& app, const ProgramServices& services, const std::string& name,
                      const QJsonValue& args, CommandReply& reply) {
    const auto& table = command_table();
    const auto it = table.find(name);
    if (it == table.end()) return false;
    it->second(app, services, CallArgs(name, args), reply);
    return true;
}

}  // namespace velnor
