/*
 * Checks the commands a page can call: the version, the start-minimized setting, the quick-note
 * shortcut and its status, notifications and the quick-note window. A test sends a command name
 * with JSON arguments through dispatch_command to a real App, then compares the reply with what
 * the fake backends recorded, what the getters answer and which bytes lie in the settings folder.
 * Settings changes are answered only after a write on another thread, so the fixture runs the
 * event loop while it waits. The private settings folder is set in the environment before the App
 * is built, and the old value comes back after the App is gone.
 */
#include "commands.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QWebEngineProfile>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

#include "app.h"
#include "app_context.h"
#include "app_page.h"
#include "app_window.h"
#include "asset_table.h"
#include "global_shortcut_fake.h"
#include "notification_fake.h"
#include "services/global_shortcut/desktop_shortcut_service.h"
#include "services/global_shortcut/global_shortcut_service.h"
#include "services/notification/notification_service.h"
#include "settings_state.h"
#include "settings_writes.h"
#include "shortcut_handler.h"
#include "shortcut_notice.h"
#include "shortcut_status.h"
#include "start_shortcut.h"

namespace fs = std::filesystem;
using namespace velnor;

namespace {

// For texts known to parse: the result is dereferenced without a test.
shell::Shortcut parsed(const std::string& text) { return *shell::parse_shortcut_text(text); }

// A missing file gives no value while an empty one gives an empty string, so a test can tell
// "never written" from "written empty". Binary mode keeps the bytes exactly as they are on disk.
std::optional<std::string> file_bytes(const fs::path& path) {
    if (!fs::exists(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a page would get back from one call.
struct Answer {
    // What dispatch_command returned: whether it took the name as one of its commands.
    bool handled = false;
    std::optional<QJsonValue> value;
    std::optional<std::string> error;
    // Counted rather than flagged, so that a command replying twice fails the helpers below, which
    // expect exactly 1.
    int replies = 0;
};

// A real App with fake shortcut and notification backends and a private settings folder.
class Commands : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(config_home_.isValid());
        // No value stands for a variable that was not set, which TearDown must unset again rather
        // than set to an empty text.
        old_config_home_ = std::getenv("XDG_CONFIG_HOME")
                               ? std::optional<std::string>(std::getenv("XDG_CONFIG_HOME"))
                               : std::nullopt;
        // Has to happen before the App and its services exist, so that no test reads or writes the
        // settings of the user who runs it.
        setenv("XDG_CONFIG_HOME", config_home_.path().toStdString().c_str(), 1);

        auto shortcut_backend = std::make_unique<shell::FakeShortcutBackend>();
        // The fakes are moved into the services and those into the App. The plain pointers kept
        // here, like the one to the shortcut service, only borrow, and are good until TearDown
        // resets the App.
        keys_ = shortcut_backend.get();
        auto notification_backend = std::make_unique<shell::FakeNotificationBackend>();
        notifications_ = notification_backend.get();
        auto notification_service =
            shell::init_notification_plugin(std::move(notification_backend));
        auto shortcut_service = shell::init_global_shortcut_plugin(std::move(shortcut_backend));
        shortcuts_ = shortcut_service.get();
        auto desktop_shortcuts = shell::init_desktop_shortcut_plugin();
        // Built from the service objects while the local pointers still hold them: the moves below
        // leave those pointers null, though the services themselves stay at the same address.
        program_.emplace(
            ProgramServices{*shortcut_service, *notification_service, writes_, *desktop_shortcuts});
        std::vector<std::unique_ptr<shell::HostService>> services;
        services.push_back(std::move(desktop_shortcuts));
        services.push_back(std::move(notification_service));
        services.push_back(std::move(shortcut_service));

        shell::StateRegistry states;
        states.register_app_state(std::make_unique<ShortcutConfig>());
        states.register_app_state(std::make_unique<StartupConfig>());
        states.register_app_state(std::make_unique<ShortcutStatus>());
        // Takes the notification service from program_, which therefore has to be filled in before
        // the states are registered.
        states.register_app_state(std::make_unique<ShortcutNotice>(program_->notifications));

        profile_ = new QWebEngineProfile();  // the App deletes it
        app_ = std::make_unique<shell::App>(
            config::build_app_context(assets::embedded_asset_table()), std::move(states),
            std::move(services), nullptr, nullptr, QStringList{}, profile_, shell::PagePorts{});
    }

    void TearDown() override {
        // The App goes first, while the variable still names the private folder. The profile goes
        // with it, and the borrowed pointers to the fakes are dead from here on.
        app_.reset();
        if (old_config_home_)
            setenv("XDG_CONFIG_HOME", old_config_home_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // Sends one command and returns a copy of what came back, so a reply arriving after the wait
    // changes only the shared answer. A name that is not handled is not waited for, since no reply
    // is to be expected.
    Answer call(const std::string& name, const QJsonValue& args = QJsonObject{}) {
        // Shared with the reply, which a slow disk may bring after the wait below gave up.
        auto answer = std::make_shared<Answer>();
        shell::CommandReply reply = [answer](Result<QJsonValue> result) {
            ++answer->replies;
            if (result)
                answer->value = *result;
            else
                answer->error = result.error();
        };
        answer->handled = dispatch_command(*app_, *program_, name, args, reply);
        // A settings change answers once its file is written, on a thread of its own.
        if (answer->handled) wait_until([&answer] { return answer->replies > 0; });
        return *answer;
    }

    // Processes events while it waits, because an answer prepared on another thread is delivered
    // through this thread's event loop. The condition is asked once more at the end, so it must
    // have no side effects. Running out of time marks the test as failed but does not stop it.
    static void wait_until(const std::function<bool()>& done) {
        QDeadlineTimer deadline(std::chrono::minutes(1));
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        EXPECT_TRUE(done()) << "no answer within a minute";
    }

    // As setup leaves it: the shortcut in the state registered with the handler.
    void register_at_start(const std::string& text) {
        // Goes straight to the state and the service without sending a command, so shortcut.txt
        // does not exist until a test changes the shortcut.
        app_->get_app_state<ShortcutConfig>().set_shortcut(text);
        ASSERT_TRUE(shortcuts_->register_shortcut(parsed(text), &on_quick_note_shortcut).ok());
    }

    // With an empty name this is the settings folder itself, which lets a test check that not even
    // the folder was made.
    fs::path settings_file(const char* name) const {
        return fs::path(config_home_.path().toStdString()) / "com.velnor.desktop" / name;
    }

    // Success without a result is a JSON null that is present, not a missing value.
    static void expect_null(const Answer& a) {
        EXPECT_TRUE(a.handled);
        EXPECT_EQ(a.replies, 1);
        EXPECT_EQ(a.error, std::nullopt);
        // Guards the dereference on the next line. It leaves only this helper; the test that
        // called it goes on.
        ASSERT_TRUE(a.value.has_value());
        EXPECT_TRUE(a.value->isNull());
    }
    // What get_quick_note_shortcut_status answers.
    QJsonObject status() {
        const Answer a = call("get_quick_note_shortcut_status");
        EXPECT_TRUE(a.handled);
        EXPECT_EQ(a.replies, 1);
        // An error becomes an empty object, so a comparison with the expected status fails instead
        // of reading a value that is not there.
        return a.value.value_or(QJsonValue()).toObject();
    }
    // The two expected statuses spell out all four keys, because the tests compare the whole
    // object: a key that is missing or added fails as well as a wrong value.
    static QJsonObject inactive(const char* cause) {
        return {{"active", false},
                {"error", cause},
                {"desktopTrigger", QJsonValue()},
                {"command", QJsonValue()}};
    }
    const QJsonObject active{{"active", true},
                             {"error", QJsonValue()},
                             {"desktopTrigger", QJsonValue()},
                             {"command", QJsonValue()}};

    // The text is compared whole, since it is what the page gets to see.
    static void expect_error(const Answer& a, const std::string& text) {
        EXPECT_TRUE(a.handled);
        EXPECT_EQ(a.replies, 1);
        EXPECT_FALSE(a.value.has_value());
        EXPECT_EQ(a.error, text);
    }

    // Declared first and so destroyed last: the folder is removed only after writes_ and the other
    // members are gone.
    QTemporaryDir config_home_;
    std::optional<std::string> old_config_home_;
    QWebEngineProfile* profile_ = nullptr;
    std::unique_ptr<shell::App> app_;
    shell::FakeShortcutBackend* keys_ = nullptr;
    shell::FakeNotificationBackend* notifications_ = nullptr;
    shell::GlobalShortcutService* shortcuts_ = nullptr;
    SettingsWrites writes_;
    // Optional because the services it is built from exist only once SetUp has made them. It is
    // declared after writes_, which it uses, and so goes before it.
    std::optional<ProgramServices> program_;
};

TEST_F(Commands, GetAppVersionAnswersThePackageVersion) {
    const Answer a = call("get_app_version");
    EXPECT_TRUE(a.handled);
    EXPECT_EQ(a.value, QJsonValue(VELNOR_VERSION));
}

// Names have to match exactly. The list tries other capitals, a blank at the end, the camel-case
// spelling and an empty name.
TEST_F(Commands, NamesDifferingInCaseOrBlanksAreNotHandled) {
    for (const char* name : {"Get_App_Version", "GET_APP_VERSION", "open_Quick_Note",
                             "Set_start_minimized", "get_app_version ", "getAppVersion", ""}) {
        SCOPED_TRACE(name);
        const Answer a = call(name);
        EXPECT_FALSE(a.handled);
        // A name that is not handled must not be answered either.
        EXPECT_EQ(a.replies, 0);
    }
}

TEST_F(Commands, StartMinimizedIsHeldInMemoryAndWrittenWhole) {
    const fs::path file = settings_file("start_minimized.txt");
    // Nothing has been written yet, so this is the value the state starts with.
    EXPECT_EQ(call("get_start_minimized").value, QJsonValue(false));

    expect_null(call("set_start_minimized", QJsonObject{{"enabled", true}}));
    EXPECT_EQ(file_bytes(file), "true");
    // The getter answers from memory, not from the file.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "false";
    EXPECT_EQ(call("get_start_minimized").value, QJsonValue(true));

    // Memory already holds true while the file was just changed to false behind its back. Setting
    // true again must still succeed, and the change after it is the one that has to stand in both
    // places.
    expect_null(call("set_start_minimized", QJsonObject{{"enabled", true}}));
    expect_null(call("set_start_minimized", QJsonObject{{"enabled", false}}));
    EXPECT_EQ(file_bytes(file), "false");
    // Five bytes are just the letters of "false": no line break, and nothing left over from an
    // earlier text.
    EXPECT_EQ(fs::file_size(file), 5u);
    EXPECT_EQ(call("get_start_minimized").value, QJsonValue(false));
}

TEST_F(Commands, SettingsChangesAnswerAfterTheirWritesInTheOrderOfTheCalls) {
    // Shared with the replies, which run later from the event loop. They run on this thread, so
    // the list needs no lock.
    auto answered = std::make_shared<std::vector<std::string>>();
    // Sends without waiting, so that all four changes are under way together. A change that fails
    // would show as its tag followed by the error, which also breaks the comparison of the order.
    const auto send = [&](const std::string& name, const QJsonObject& args, std::string tag) {
        shell::CommandReply reply = [answered, tag](Result<QJsonValue> result) {
            answered->push_back(result ? tag : tag + ": " + result.error());
        };
        ASSERT_TRUE(dispatch_command(*app_, *program_, name, args, reply));
    };
    register_at_start("Ctrl+Space");
    send("set_start_minimized", {{"enabled", true}}, "on");
    send("set_quick_note_shortcut", {{"shortcut", "Ctrl+Alt+K"}}, "K");
    send("set_start_minimized", {{"enabled", false}}, "off");
    send("set_quick_note_shortcut", {{"shortcut", "Ctrl+Alt+J"}}, "J");
    // Nothing answers from inside the call: each waits for its write on the writer's thread.
    EXPECT_TRUE(answered->empty());
    wait_until([&answered] { return answered->size() == 4; });
    // The answers alternate between two different files, so this shows one order across both
    // settings and not just one for each file.
    EXPECT_EQ(*answered, (std::vector<std::string>{"on", "K", "off", "J"}));
    // Each file was written twice, and the later text stands: false after true, Ctrl+Alt+J after
    // Ctrl+Alt+K.
    EXPECT_EQ(file_bytes(settings_file("start_minimized.txt")), "false");
    EXPECT_EQ(file_bytes(settings_file("shortcut.txt")), "Ctrl+Alt+J");
    // The second change started from the first's shortcut, so only the last one is held.
    EXPECT_EQ(keys_->grabbed(), std::set{parsed("Ctrl+Alt+J")});
    EXPECT_EQ(call("get_quick_note_shortcut").value, QJsonValue("Ctrl+Alt+J"));
}

TEST_F(Commands, ASettingsFileThatCannotBeWrittenRefusesTheChangeWhole) {
    // A plain file where the settings folder belongs: no folder can be made there.
    const fs::path blocker = fs::path(config_home_.path().toStdString()) / "com.velnor.desktop";
    std::ofstream(blocker) << "x";
    const auto refusal = [&](const char* file) {
        // The end of the message is the system's own text for a path in which a plain file stands
        // where a folder is needed.
        return "cannot write " + (blocker / file).string() + ": Not a directory";
    };
    expect_error(call("set_start_minimized", QJsonObject{{"enabled", true}}),
                 refusal("start_minimized.txt"));
    // The value in memory must not run ahead of the disk: after a refused write the getter still
    // answers the old one.
    EXPECT_EQ(call("get_start_minimized").value, QJsonValue(false));

    register_at_start("Ctrl+Space");
    expect_error(call("set_quick_note_shortcut", QJsonObject{{"shortcut", "Alt+K"}}),
                 refusal("shortcut.txt"));
    EXPECT_EQ(call("get_quick_note_shortcut").value, QJsonValue("Ctrl+Space"));
    // Alt+K is free, so the write is the only reason to refuse it. It must not stay grabbed, and
    // Ctrl+Space has to be held again or still.
    EXPECT_EQ(keys_->grabbed(), std::set{parsed("Ctrl+Space")});
    EXPECT_EQ(status(), active);
    // Being grabbed is not enough: the press shows that the old combination still leads to its
    // handler, which opens the window.
    keys_->press(parsed("Ctrl+Space"));
    EXPECT_NE(app_->windows().find_window("quick-note"), nullptr);
    EXPECT_EQ(file_bytes(blocker), "x");
}

TEST_F(Commands, ARefusedWriteLeavesAShortcutThatWasNotActiveNotActive) {
    // Ctrl+Space counts as held by another program, so the registration at the start fails and
    // nothing is grabbed.
    keys_->occupy(parsed("Ctrl+Space"));
    register_shortcut_at_start(*app_, *program_, "Ctrl+Space");
    const QJsonObject before = status();
    ASSERT_EQ(before.value("active"), QJsonValue(false));
    // The blocking file is made only now, after the start, so that the write is what fails in the
    // change below.
    std::ofstream(fs::path(config_home_.path().toStdString()) / "com.velnor.desktop") << "x";
    EXPECT_TRUE(call("set_quick_note_shortcut", QJsonObject{{"shortcut", "Alt+K"}}).error);
    // Going back to the state before means holding nothing here. A rollback that registered the
    // old text regardless would be wrong for a shortcut that was not active.
    EXPECT_TRUE(keys_->grabbed().empty());
    EXPECT_EQ(status(), before);
    EXPECT_EQ(call("get_quick_note_shortcut").value, QJsonValue("Ctrl+Space"));
}

TEST_F(Commands, ArgumentErrorsNameTheKeyAndTheCommandAndChangeNothing) {
    struct Case {
        const char* command;
        // A plain JSON value rather than an object, so that a call whose arguments are null can be
        // tried. It is reported like an empty object, as a missing key.
        QJsonValue args;
        std::string error;
    };
    // Each message starts with the key and the command, followed by the reason. The cases also fix
    // that the number 1 and the text "true" do not pass as booleans, and that a key in other
    // capitals counts as missing.
    const std::string enabled = "invalid args `enabled` for command `set_start_minimized`: ";
    const std::string shortcut = "invalid args `shortcut` for command `set_quick_note_shortcut`: ";
    const std::string title = "invalid args `title` for command `send_notification`: ";
    const std::string body = "invalid args `body` for command `send_notification`: ";
    const std::vector<Case> cases = {
        {"set_start_minimized", QJsonObject{},
         enabled + "command set_start_minimized missing required key enabled"},
        {"set_start_minimized", QJsonValue(),
         enabled + "command set_start_minimized missing required key enabled"},
        {"set_start_minimized", QJsonObject{{"enabled", "true"}},
         enabled + "invalid type: string \"true\", expected a boolean"},
        {"set_start_minimized", QJsonObject{{"enabled", 1}},
         enabled + "invalid type: integer `1`, expected a boolean"},
        {"set_start_minimized", QJsonObject{{"enabled", QJsonValue()}},
         enabled + "invalid type: null, expected a boolean"},
        {"set_quick_note_shortcut", QJsonObject{{"shortcut", 5}},
         shortcut + "invalid type: integer `5`, expected a string"},
        {"set_quick_note_shortcut",
         QJsonObject{{"shortcut", QJsonArray{QString("Alt"), QString("K")}}},
         shortcut + "invalid type: sequence, expected a string"},
        {"set_quick_note_shortcut", QJsonObject{{"Shortcut", "Alt+K"}},
         shortcut + "command set_quick_note_shortcut missing required key shortcut"},
        // The title is read first, so it is the one named when both are wrong.
        {"send_notification", QJsonObject{{"title", false}, {"body", 2.5}},
         title + "invalid type: boolean `false`, expected a string"},
        {"send_notification", QJsonObject{{"title", "Hi"}},
         body + "command send_notification missing required key body"},
    };
    // A known shortcut is held beforehand, so that a case which let go of it or moved it would
    // show in the checks after the loop.
    register_at_start("Ctrl+Space");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        expect_error(call(c.command, c.args), c.error);
    }
    EXPECT_EQ(call("get_start_minimized").value, QJsonValue(false));
    EXPECT_EQ(call("get_quick_note_shortcut").value, QJsonValue("Ctrl+Space"));
    EXPECT_EQ(keys_->grabbed(), std::set{parsed("Ctrl+Space")});
    EXPECT_TRUE(notifications_->shown().empty());
    // The empty name stands for the folder: a refused argument must not even create it.
    EXPECT_FALSE(fs::exists(settings_file("")));
}

TEST_F(Commands, GetQuickNoteShortcutStartsWithTheDefault) {
    EXPECT_EQ(call("get_quick_note_shortcut").value, QJsonValue("Ctrl+Space"));
}

// The text and the combination are separate things. The text " Shift + Alt + F24 " grabs
// Shift+Alt+F24, but the getter and the file give it back with its blanks.
TEST_F(Commands, SetQuickNoteShortcutMovesTheRegistrationAndStoresTheTextAsSent) {
    struct Case {
        std::string text;
        std::string combination;
    };
    register_at_start("Ctrl+Space");
    // The cases run on one App, each starting from the shortcut the last one left. Sending the
    // current text again must succeed, not fail because the program holds that combination itself.
    for (const Case& c : std::vector<Case>{{"Alt+K", "Alt+K"},
                                           {"Alt+K", "Alt+K"},  // the current text again
                                           {"ctrl + space", "Ctrl+Space"},
                                           {" Shift + Alt + F24 ", "Shift+Alt+F24"},
                                           {"Ctrl+Space", "Ctrl+Space"}}) {
        SCOPED_TRACE(c.text);
        expect_null(call("set_quick_note_shortcut", QJsonObject{{"shortcut", c.text.c_str()}}));
        // The set has exactly one member, so this also shows that the previous combination was let
        // go.
        EXPECT_EQ(keys_->grabbed(), std::set{parsed(c.combination)});
        EXPECT_EQ(call("get_quick_note_shortcut").value, QJsonValue(c.text.c_str()));
        EXPECT_EQ(file_bytes(settings_file("shortcut.txt")), c.text);
    }
}

TEST_F(Commands, AnInvalidShortcutChangesNothing) {
    struct Case {
        std::string text;
        std::string error;
    };
    // The texts fail for different reasons: no main key after the modifiers, a key name that is
    // not known, and an empty part between two plus signs.
    const std::vector<Case> cases = {
        {"Ctrl+Shift",
         "Invalid shortcut format: Invalid hotkey format: \"Ctrl+Shift\", an hotkey should have "
         "the modifiers first and only one main key, for example: \"Shift + Alt + K\""},
        {"F25",
         "Invalid shortcut format: Couldn't recognize \"F25\" as a valid key for hotkey, if you "
         "feel like it should be, please report this to https://velnor.example/issues"},
        {"Ctrl++K", "Invalid shortcut format: Found empty token while parsing hotkey: Ctrl++K"},
    };
    register_at_start("Ctrl+Space");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        expect_error(call("set_quick_note_shortcut", QJsonObject{{"shortcut", c.text.c_str()}}),
                     c.error);
        // A text that does not parse must be refused before the current registration, the state or
        // the file is touched.
        EXPECT_EQ(keys_->grabbed(), std::set{parsed("Ctrl+Space")});
        EXPECT_EQ(call("get_quick_note_shortcut").value, QJsonValue("Ctrl+Space"));
        EXPECT_FALSE(fs::exists(settings_file("shortcut.txt")));
    }
}

TEST_F(Commands, ATakenShortcutFailsAndTheOldOneKeepsWorking) {
    register_at_start("Ctrl+Space");
    // In the fake an occupied combination acts as one held by another program: registering it is
    // refused.
    keys_->occupy(parsed("Ctrl+Alt+K"));
    expect_error(call("set_quick_note_shortcut", QJsonObject{{"shortcut", "Ctrl+Alt+K"}}),
                 "Failed to register shortcut: HotKey already registered: Ctrl+Alt+K");
    EXPECT_EQ(call("get_quick_note_shortcut").value, QJsonValue("Ctrl+Space"));
    // The file is still missing, so a shortcut that could not be registered will not come back
    // from disk at the next start.
    EXPECT_FALSE(fs::exists(settings_file("shortcut.txt")));
    EXPECT_EQ(keys_->grabbed(), std::set{parsed("Ctrl+Space")});

    // The old combination has to be held together with its handler; a bare grab would open
    // nothing.
    keys_->press(parsed("Ctrl+Space"));
    EXPECT_NE(app_->windows().find_window("quick-note"), nullptr);
}

TEST_F(Commands, AFailedChangeRegistersNothingThatWasNotRegisteredBefore) {
    // The start-up registration of the current text failed, so nothing holds it.
    keys_->occupy(parsed("Ctrl+Alt+K"));
    expect_error(call("set_quick_note_shortcut", QJsonObject{{"shortcut", "Ctrl+Alt+K"}}),
                 "Failed to register shortcut: HotKey already registered: Ctrl+Alt+K");
    // The current text is the default Ctrl+Space, which is free here. A rollback that registered
    // it without looking at what was held before would leave it in this set.
    EXPECT_TRUE(keys_->grabbed().empty());
}

TEST_F(Commands, ACurrentTextThatDoesNotParseIsReplaced) {
    // Puts a text into the state that no command would accept, as a settings file edited by hand
    // could. It names no combination to let go of, and that must not stop the change to a valid
    // one.
    app_->get_app_state<ShortcutConfig>().set_shortcut("Ctrl+Nonsense");
    expect_null(call("set_quick_note_shortcut", QJsonObject{{"shortcut", "Alt+K"}}));
    EXPECT_EQ(keys_->grabbed(), std::set{parsed("Alt+K")});
    EXPECT_EQ(call("get_quick_note_shortcut").value, QJsonValue("Alt+K"));
}

TEST_F(Commands, AShortcutTakenAtStartIsToldOnceAndShownNotActiveUntilOneIsRegistered) {
    keys_->occupy(parsed("Ctrl+Space"));
    register_shortcut_at_start(*app_, *program_, "Ctrl+Space");
    // Exactly one notice for the failed start; the last check of this test shows that neither the
    // failed nor the successful change adds another.
    ASSERT_EQ(notifications_->shown().size(), 1u);
    EXPECT_EQ(notifications_->shown()[0].title, "Quick-note shortcut not active");
    EXPECT_EQ(notifications_->shown()[0].body,
              "Ctrl+Space could not be registered: HotKey already registered: Ctrl+Space. "
              "Choose another shortcut in Settings.");
    EXPECT_EQ(status(), inactive("HotKey already registered: Ctrl+Space"));

    // A change that fails too leaves the cause of the current one.
    keys_->occupy(parsed("Ctrl+Alt+K"));
    expect_error(call("set_quick_note_shortcut", QJsonObject{{"shortcut", "Ctrl+Alt+K"}}),
                 "Failed to register shortcut: HotKey already registered: Ctrl+Alt+K");
    // The status speaks of the shortcut that is set, still Ctrl+Space, so the refusal of
    // Ctrl+Alt+K goes only into the reply.
    EXPECT_EQ(status(), inactive("HotKey already registered: Ctrl+Space"));

    expect_null(call("set_quick_note_shortcut", QJsonObject{{"shortcut", "Alt+K"}}));
    EXPECT_EQ(status(), active);
    EXPECT_EQ(notifications_->shown().size(), 1u);
}

// A shortcut registered from Settings withdraws the notice that the start showed, by the id the
// server gave it: another combination recorded, or the reset to the default once the other
// program lets it go.
struct Withdrawal {
    const char* name;
    const char* shortcut;
};
// GoogleTest finds this by the argument's type and prints the case's name in messages instead of
// the raw bytes of the struct.
void PrintTo(const Withdrawal& withdrawal, std::ostream* out) { *out << withdrawal.name; }
// The same fixture with a parameter, so the test below runs once for each Withdrawal with a new
// App and new fakes.
class NoticeWithdrawal : public Commands, public testing::WithParamInterface<Withdrawal> {};

TEST_P(NoticeWithdrawal, TheNotActiveNoticeIsWithdrawnOnceAShortcutRegisters) {
    keys_->occupy(parsed("Ctrl+Space"));
    register_shortcut_at_start(*app_, *program_, "Ctrl+Space");
    ASSERT_EQ(notifications_->shown().size(), 1u);

    // A change that fails leaves the notice up.
    keys_->occupy(parsed("Ctrl+Alt+K"));
    expect_error(call("set_quick_note_shortcut", QJsonObject{{"shortcut", "Ctrl+Alt+K"}}),
                 "Failed to register shortcut: HotKey already registered: Ctrl+Alt+K");
    EXPECT_TRUE(notifications_->closed().empty());

    // Needed by the case that goes back to Ctrl+Space, which could not be registered while another
    // program holds it. The other case does not depend on it.
    keys_->vacate(parsed("Ctrl+Space"));
    expect_null(call("set_quick_note_shortcut", QJsonObject{{"shortcut", GetParam().shortcut}}));
    // The start showed the only notice, and the fake numbered it 1.
    EXPECT_EQ(notifications_->closed(), std::vector<shell::NotificationId>{1});
    // Once: a later registration finds nothing left to withdraw.
    expect_null(call("set_quick_note_shortcut", QJsonObject{{"shortcut", "Alt+K"}}));
    EXPECT_EQ(notifications_->closed().size(), 1u);
    EXPECT_EQ(notifications_->shown().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(FromSettings, NoticeWithdrawal,
                         ::testing::Values(Withdrawal{"AnotherCombination", "Ctrl+Alt+J"},
                                           Withdrawal{"ResetToTheDefault", "Ctrl+Space"}),
                         [](const ::testing::TestParamInfo<Withdrawal>& info) {
                             // This becomes the last part of the test's name, where GoogleTest
                             // accepts only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(Commands, ANoticeStillOnItsWayWhenAShortcutRegistersIsWithdrawnOnceNumbered) {
    // Keeps back the answer that brings the notice's id, as a slow notification server would, so
    // the shortcut changes while the id is still unknown.
    notifications_->hold_answers();
    keys_->occupy(parsed("Ctrl+Space"));
    register_shortcut_at_start(*app_, *program_, "Ctrl+Space");
    expect_null(call("set_quick_note_shortcut", QJsonObject{{"shortcut", "Alt+K"}}));
    // Without an id there is nothing to name in a close request, so the withdrawal has to be
    // remembered until the answer arrives.
    EXPECT_TRUE(notifications_->closed().empty());
    notifications_->answer_held();
    EXPECT_EQ(notifications_->closed(), std::vector<shell::NotificationId>{1});
}

TEST_F(Commands, AfterTheStartTheStatusSaysWhetherTheShortcutIsActive) {
    struct Case {
        const char* text;
        QJsonObject status;
        std::set<shell::Shortcut> grabbed;
    };
    const std::vector<Case> cases = {
        {"Ctrl+Space", active, {parsed("Ctrl+Space")}},
        {" ctrl + alt + n ", active, {parsed("Ctrl+Alt+N")}},
        // Written by hand: no notification, but the settings page says why.
        {"Ctrl+", inactive("Found empty token while parsing hotkey: Ctrl+"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Taken as a copy, because unregistering changes what is grabbed while the loop runs.
        // Emptying it between the cases makes the comparison below show only what this start
        // registered.
        const std::set<shell::Shortcut> held = keys_->grabbed();
        for (const shell::Shortcut& shortcut : held)
            (void)shortcuts_->unregister_shortcut(shortcut);
        register_shortcut_at_start(*app_, *program_, c.text);
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(keys_->grabbed(), c.grabbed);
        // No case may show a notice: the first two succeed, and a text that does not parse is told
        // through the status alone, unlike a combination that is taken.
        EXPECT_TRUE(notifications_->shown().empty());
    }
}

TEST_F(Commands, ACurrentShortcutLostDuringAFailedChangeIsShownNotActive) {
    register_at_start("Ctrl+Space");
    keys_->occupy(parsed("Ctrl+Alt+K"));
    // Another program takes Ctrl+Space the moment the change lets it go.
    keys_->occupy(parsed("Ctrl+Space"));
    // The change lets go of Ctrl+Space, is refused Ctrl+Alt+K and is then refused Ctrl+Space as
    // well. The reply names the first refusal, which the user asked about; the status names the
    // second, which is why nothing is active now.
    expect_error(call("set_quick_note_shortcut", QJsonObject{{"shortcut", "Ctrl+Alt+K"}}),
                 "Failed to register shortcut: HotKey already registered: Ctrl+Alt+K");
    EXPECT_EQ(status(), inactive("HotKey already registered: Ctrl+Space"));
    EXPECT_TRUE(keys_->grabbed().empty());
}

TEST_F(Commands, SendNotificationShowsTitleAndBody) {
    expect_null(call("send_notification", QJsonObject{{"title", "Saved"}, {"body", "To Inbox"}}));
    ASSERT_EQ(notifications_->shown().size(), 1u);
    EXPECT_EQ(notifications_->shown()[0].title, "Saved");
    EXPECT_EQ(notifications_->shown()[0].body, "To Inbox");
}

TEST_F(Commands, SendNotificationAnswersTheServiceError) {
    notifications_->fail_with("No notification service: cannot connect to the D-Bus session bus");
    // The service's text comes through unchanged, without a prefix such as the shortcut command
    // puts before its errors.
    expect_error(call("send_notification", QJsonObject{{"title", "a"}, {"body", "b"}}),
                 "No notification service: cannot connect to the D-Bus session bus");
}

TEST_F(Commands, OpenQuickNoteBuildsOneWindowAndThenBringsItForward) {
    expect_null(call("open_quick_note"));
    shell::AppWindow* window = app_->windows().find_window("quick-note");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Quick Note");
    EXPECT_EQ(window->size(), QSize(420, 320));
    EXPECT_TRUE(window->isVisible());
    // The window stays above others and can be closed, but offers no buttons to minimize or
    // maximize it.
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    // The requested address is set as soon as the load is asked for, so the test need not wait for
    // the page to finish loading.
    EXPECT_EQ(window->page()->requestedUrl(), QUrl("velnor://app/quick-note.html"));
    EXPECT_EQ(window->page()->profile(), profile_);

    // Hidden, not closed: the second call has to show this same window again, which the equal
    // pointer and the count of 1 confirm.
    window->hide_window();
    expect_null(call("open_quick_note"));
    EXPECT_EQ(app_->windows().find_window("quick-note"), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(app_->windows().all().size(), 1u);
}

TEST_F(Commands, TheShortcutOpensOnPressOnly) {
    register_at_start("Ctrl+Space");
    // The release is sent first, while no window exists, so a handler that reacted to both events
    // would be caught here.
    keys_->release(parsed("Ctrl+Space"));
    EXPECT_EQ(app_->windows().find_window("quick-note"), nullptr);
    keys_->press(parsed("Ctrl+Space"));
    shell::AppWindow* window = app_->windows().find_window("quick-note");
    ASSERT_NE(window, nullptr);
    // A second press while the window is open must find it and not build another.
    keys_->press(parsed("Ctrl+Space"));
    EXPECT_EQ(app_->windows().all().size(), 1u);
    EXPECT_EQ(app_->windows().find_window("quick-note"), window);
}

}  // namespace
