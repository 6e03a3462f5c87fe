/*
 * Checks the dialog, file, opener, event and process commands as a page would call them, and the
 * Qt dialogs beneath them. Most tests queue scripted answers, send a command by its key to a real
 * App and run the event loop until the reply arrives. The dialog service is built on the file
 * service's picks, so a path answered by a dialog can then be used by the file commands. One
 * derived fixture swaps the scripted backend for Qt's own dialogs, and a separate one calls that
 * backend without an App. Answers have to be queued, and box handlers scheduled, before the call
 * that needs them.
 */
#include "services/dialog/dialog_service.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineProfile>
#include <map>
#include <memory>
#include <optional>

#include "app.h"
#include "app_context.h"
#include "asset_table.h"
#include "builtin/builtin_services.h"
#include "page_answer.h"
#include "scripted_dialog_backend.h"
#include "services/dialog/qt_dialog_backend.h"
#include "services/fs/fs_service.h"
#include "services/opener/opener_service.h"
#include "services/process/process_service.h"

using namespace velnor;
using shell::BaseDirectory;
using shell::MessageAnswer;
using shell::ScriptedAnswer;
using shell::ScriptedDialog;
using velnor::test_support::Answer;
using velnor::test_support::spin_until;

// Kept in the global namespace because QString lives there: GoogleTest finds printers by
// argument-dependent lookup, which would miss this one inside the anonymous namespace below.
// Without it a failed comparison would not show the text readably.
static void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// Stands in for the system's URL handler: it notes the address and reports success, so a test can
// tell which addresses got past the service's own check without starting a browser.
class RecordingOpener : public shell::UrlOpener {
  public:
    explicit RecordingOpener(std::vector<QUrl>& opened) : opened_(opened) {}
    Result<void> open_url(const QUrl& url) override {
        opened_.push_back(url);
        return {};
    }

  private:
    std::vector<QUrl>& opened_;
};

// The dialog of type T once it is up, modal over the application.
template <typename T>
T* shown() {
    T* found = nullptr;
    // The assignment is also the condition. A modal widget of another type casts to null and the
    // wait goes on, so a null result means that no T came up in time.
    spin_until([&] { return (found = qobject_cast<T*>(QApplication::activeModalWidget())); });
    return found;
}

// Runs `act` on the box of type T once the call made next has put it up over `window`,
// after checking that it is the program's own: titled with its name, modal over the window.
template <typename T, typename Act>
void when_shown(QWidget* window, Act act) {
    // A zero timer fires once an event loop runs, and here that is the loop inside the blocking
    // prompt, confirm or alert call that follows. Scheduled after that call, it would come too
    // late to close the box. The captures are copies because when_shown has returned by the time
    // the lambda runs.
    QTimer::singleShot(0, [window, act] {
        T* box = shown<T>();
        if (!box) {
            // Whatever came up instead must go, or the waiting call never returns.
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            // FAIL also returns from the lambda, so the checks below and `act` do not see a null
            // box.
            FAIL() << "no " << T::staticMetaObject.className() << " came up";
        }
        EXPECT_EQ(box->windowTitle(), QCoreApplication::applicationName());
        EXPECT_EQ(box->parentWidget(), window);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        act(box);
    });
}

void press_escape(QWidget* dialog) {
    // sendEvent delivers directly to the dialog and returns once it is handled, so the key needs
    // no keyboard focus and the event can live on the stack.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &escape);
}

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one, which reads as an
    // empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A real App with the real command check, the fs service on a private home, the dialog
// service on scripted answers, a recording URL opener, the process service and the built-in
// services.
class HostServices : public testing::Test {
  protected:
    // The point where a derived fixture puts in another backend. It is called from SetUp rather
    // than a constructor, so the override is the one that runs.
    virtual std::unique_ptr<shell::DialogBackend> dialog_backend() {
        auto backend = std::make_unique<shell::ScriptedDialogBackend>();
        // The raw pointer is taken before ownership passes to the dialog service; tests use it to
        // queue answers and to look at the recorded requests.
        dialogs_ = backend.get();
        return backend;
    }

    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Links in the temporary folder's own path are resolved once here, so the paths built by
        // at() are canonical and comparing them with a command's answer does not depend on how the
        // folder was reached.
        root_ = QDir(dir_.path()).canonicalPath();
        // The first folder lies under the known base directories, the second outside them, so
        // files in "elsewhere" start out forbidden.
        for (const char* folder : {"home/Documents", "elsewhere/picked"})
            ASSERT_TRUE(QDir().mkpath(at(folder)));
        const std::map<BaseDirectory, QString> folders = {
            {BaseDirectory::Home, at("home")}, {BaseDirectory::Document, at("home/Documents")}};
        // The map is captured by value because the file service keeps using the resolver after
        // SetUp has returned. Base directories other than the two listed answer kUnknownPath.
        auto resolve = [folders](BaseDirectory d) -> Result<QString> {
            if (auto it = folders.find(d); it != folders.end()) return it->second;
            return Error{shell::kUnknownPath};
        };

        auto fs = std::make_unique<shell::FsService>(resolve);
        auto opener = shell::init_shell_plugin(std::make_unique<RecordingOpener>(opened_));
        // Ties the two services together: what the user picks in a dialog is recorded in the file
        // service's picks. This has to come before `fs` is moved into the list below, which leaves
        // it null.
        auto dialog = shell::init_dialog_plugin(fs->picks(), dialog_backend());
        dialog_ = dialog.get();
        // Like dialog_, these raw pointers are taken before the moves. Moving a unique_ptr does
        // not move the object, so they stay valid as long as the services live.
        const shell::PagePorts ports{dialog.get(), opener.get()};
        std::vector<std::unique_ptr<shell::HostService>> services;
        services.push_back(std::move(fs));
        services.push_back(std::move(opener));
        services.push_back(std::move(dialog));
        services.push_back(shell::init_process_plugin());
        for (auto& builtin : shell::builtin_services()) services.push_back(std::move(builtin));
        app_ = std::make_unique<shell::App>(
            config::build_app_context(assets::embedded_asset_table()), shell::StateRegistry{},
            std::move(services), nullptr, nullptr, QStringList{}, new QWebEngineProfile(), ports);
    }

    QString at(const QString& relative) const { return root_ + "/" + relative; }

    // Sends the command without waiting. The shared Answer is filled in later, which lets a test
    // work the open dialog while the reply is still pending.
    std::shared_ptr<Answer> start(const std::string& key, const QJsonObject& args) {
        return test_support::start_page_call(*app_, key, args);
    }

    Answer call(const std::string& key, const QJsonObject& args) {
        auto answer = start(key, args);
        // A missing reply is recorded as a failure but does not stop here; the caller then gets an
        // Answer with zero replies and fails its own comparison too.
        EXPECT_TRUE(spin_until([&] { return answer->replies > 0; })) << key;
        // One more turn of the event loop gives a second reply the chance to arrive, so that the
        // count below catches a command that answers twice.
        QCoreApplication::processEvents();
        EXPECT_EQ(answer->replies, 1) << key;
        return *answer;
    }

    Answer write(const QString& path, const QString& contents) {
        return call("plugin:fs|write_text_file", {{"path", path}, {"contents", contents}});
    }
    Answer read(const QString& path) { return call("plugin:fs|read_text_file", {{"path", path}}); }

    // Members are destroyed in reverse order, so app_ goes first, while the temporary folder and
    // opened_, to which the recording opener holds a reference, still exist.
    QTemporaryDir dir_;
    QString root_;
    std::vector<QUrl> opened_;
    // Not owned, and null when a derived fixture supplies another backend.
    shell::ScriptedDialogBackend* dialogs_ = nullptr;
    shell::DialogService* dialog_ = nullptr;
    std::unique_ptr<shell::App> app_;
};

const QJsonObject kJsonFilter{{"name", "JSON Files"}, {"extensions", QJsonArray{"json"}}};

TEST_F(HostServices, SavedPathOutsideTheScopeIsWrittenAndReadBack) {
    const QString picked = at("elsewhere/velnor-backup-2025-03-05.json");
    const QString text = QString::fromUtf8("{\n  \"title\": \"Grüße — 日本語 ✓ 🚀\"\n}");
    // Refused before the dialog: without this check, the successful write further down would not
    // prove that picking the path is what admitted it.
    ASSERT_EQ(write(picked, text).error, "forbidden path: " + picked.toStdString());

    dialogs_->queue({ScriptedDialog::Save, QStringList{picked}});
    const Answer saved =
        call("plugin:dialog|save",
             {{"options", QJsonObject{{"defaultPath", "velnor-backup-2025-03-05.json"},
                                      {"filters", QJsonArray{kJsonFilter}}}}});
    ASSERT_EQ(saved.value, QJsonValue(picked)) << saved.error.value_or("");
    ASSERT_EQ(dialogs_->file_requests().size(), 1u);
    const shell::FileDialogRequest& asked = dialogs_->file_requests().front();
    EXPECT_EQ(asked.kind, shell::FileDialogKind::Save);
    EXPECT_EQ(asked.default_path, "velnor-backup-2025-03-05.json");
    ASSERT_EQ(asked.filters.size(), 1u);
    EXPECT_EQ(asked.filters[0].name, "JSON Files");
    EXPECT_EQ(asked.filters[0].extensions, QStringList{"json"});

    const Answer written = write(picked, text);
    // A successful write answers JSON null. The value is optional, and an empty optional does not
    // equal a QJsonValue, so this also fails when the command reported an error.
    ASSERT_EQ(written.value, QJsonValue()) << written.error.value_or("");
    EXPECT_EQ(file_bytes(picked), text.toUtf8());
    EXPECT_EQ(read(picked).value, QJsonValue(text));

    // A neighbour in the same folder stays forbidden: saving admits the chosen file, not the
    // folder around it.
    const QString beside = at("elsewhere/other.json");
    EXPECT_EQ(write(beside, "x").error, "forbidden path: " + beside.toStdString());
    EXPECT_FALSE(QFile::exists(beside));
}

TEST_F(HostServices, PagePromptsAnswerTheTypedTextOrNothing) {
    // The fields are the dialog kind, the paths, the button and the text. A prompt entry without
    // text, as in the next line, plays a user who cancelled, even though its button says Ok.
    dialogs_->queue({ScriptedDialog::Prompt, std::nullopt, MessageAnswer::Ok, "https://a.example"});
    dialogs_->queue({ScriptedDialog::Prompt, std::nullopt, MessageAnswer::Ok, std::nullopt});
    auto* dialog = dialog_;
    EXPECT_EQ(dialog->prompt_for_page(nullptr, "Image URL", "https://"), "https://a.example");
    EXPECT_EQ(dialog->prompt_for_page(nullptr, "Image URL", "https://"), std::nullopt);
    ASSERT_EQ(dialogs_->text_requests().size(), 2u);
    EXPECT_EQ(dialogs_->text_requests()[0].title, QCoreApplication::applicationName());
    EXPECT_EQ(dialogs_->text_requests()[0].message, "Image URL");
    EXPECT_EQ(dialogs_->text_requests()[0].default_text, "https://");
    // A box the backend cannot show answers like a cancelled one.
    EXPECT_EQ(dialog->prompt_for_page(nullptr, "Image URL", ""), std::nullopt);
}

TEST_F(HostServices, CancelledDialogsAnswerNullAndAdmitNothing) {
    dialogs_->queue({ScriptedDialog::Save, std::nullopt});
    dialogs_->queue({ScriptedDialog::Open, std::nullopt});
    // Cancelling is a successful null answer, not an error. The empty arguments also show that
    // `options` may be left out.
    EXPECT_EQ(call("plugin:dialog|save", {}).value, QJsonValue());
    EXPECT_EQ(call("plugin:dialog|open", {{"options", QJsonObject{{"multiple", false}}}}).value,
              QJsonValue());
    EXPECT_TRUE(read(at("elsewhere/picked")).error.has_value());
}

TEST_F(HostServices, OpenedFilesAndFoldersBecomeReadable) {
    // The temporary QFile creates the file and closes it at the end of the statement, leaving it
    // empty; this is why reading b.json below gives "".
    QFile(at("elsewhere/a.json")).open(QIODevice::WriteOnly);
    QFile(at("elsewhere/b.json")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QDir().mkpath(at("elsewhere/picked/deep")));
    {
        // The inner scope closes the file, which flushes its text to disk before the command reads
        // it.
        QFile deep(at("elsewhere/picked/deep/note.md"));
        ASSERT_TRUE(deep.open(QIODevice::WriteOnly));
        deep.write("deep note");
    }
    dialogs_->queue(
        {ScriptedDialog::Open, QStringList{at("elsewhere/a.json"), at("elsewhere/b.json")}});
    const Answer many = call("plugin:dialog|open", {{"options", QJsonObject{{"multiple", true}}}});
    EXPECT_EQ(many.value, QJsonValue(QJsonArray{at("elsewhere/a.json"), at("elsewhere/b.json")}));
    EXPECT_EQ(read(at("elsewhere/b.json")).value, QJsonValue(""));

    const QString deep = at("elsewhere/picked/deep/note.md");
    dialogs_->queue({ScriptedDialog::Open, QStringList{at("elsewhere/picked")}});
    call("plugin:dialog|open", {{"options", QJsonObject{{"directory", true}}}});
    // Picking a folder without `recursive` does not reach into its subfolders: note.md lies in
    // picked/deep, one level below the picked folder, and stays forbidden.
    EXPECT_EQ(read(deep).error, "forbidden path: " + deep.toStdString());

    // The same folder picked again with `recursive` widens what the first pick admitted, and the
    // same note can now be read.
    dialogs_->queue({ScriptedDialog::Open, QStringList{at("elsewhere/picked")}});
    call("plugin:dialog|open",
         {{"options", QJsonObject{{"directory", true}, {"recursive", true}}}});
    EXPECT_EQ(read(deep).value, QJsonValue("deep note"));
}

TEST_F(HostServices, MessagesAndConfirmationsAnswerTheirButtons) {
    dialogs_->queue({ScriptedDialog::Message, std::nullopt, MessageAnswer::Ok});
    dialogs_->queue({ScriptedDialog::Confirm, std::nullopt, MessageAnswer::Ok});
    dialogs_->queue({ScriptedDialog::Confirm, std::nullopt, MessageAnswer::Cancel});
    EXPECT_EQ(call("plugin:dialog|message", {{"message", "Saved"}, {"kind", "warning"}}).value,
              QJsonValue());
    // Pages are not granted confirm: the page's own confirm is how it is asked.
    std::vector<Answer> confirms(2);
    // Answers are used up in the order queued, so the first confirm takes the Ok and gives true,
    // the second takes the Cancel and gives false. The Answer objects merely hold the two results
    // here.
    for (Answer& answer : confirms) {
        ++answer.replies;
        answer.value = QJsonValue(dialog_->confirm_for_page(nullptr, "Delete?"));
    }
    EXPECT_EQ(confirms[0].value, QJsonValue(true));
    EXPECT_EQ(confirms[1].value, QJsonValue(false));

    // Messages and confirms are recorded in one list, so index 0 is the message and index 1 the
    // first confirm.
    ASSERT_EQ(dialogs_->message_requests().size(), 3u);
    EXPECT_EQ(dialogs_->message_requests()[0].message, "Saved");
    EXPECT_EQ(dialogs_->message_requests()[0].kind, shell::MessageKind::Warning);
    EXPECT_EQ(dialogs_->message_requests()[1].buttons, shell::MessageButtons::OkCancel);
}

TEST_F(HostServices, BadArgumentsAreRefusedWithTheirReason) {
    struct Case {
        const char* key;
        QJsonObject args;
        const char* error;
    };
    // Apart from the `../` refusal, the texts name the argument, then the command (the part of the
    // key after the bar), then the reason. The bracket case matters because an extension becomes
    // part of a filter such as "MD (*.md)": "j) (*" would give "x (*.j) (*)", a different pattern.
    const Case cases[] = {
        {"plugin:dialog|message",
         {},
         "invalid args `message` for command `message`: command message missing required key "
         "message"},
        {"plugin:dialog|message",
         {{"message", "x"}, {"kind", "fatal"}},
         "invalid args `kind` for command `message`: expected \"info\", \"warning\" or \"error\""},
        {"plugin:dialog|save",
         {{"options", QJsonObject{{"filters", "json"}}}},
         "invalid args `filters` for command `save`: invalid type: string \"json\", expected a "
         "sequence"},
        {"plugin:dialog|open",
         {{"options",
           QJsonObject{{"filters", QJsonArray{QJsonObject{{"name", "x"},
                                                          {"extensions", QJsonArray{"j) (*"}}}}}}}},
         "invalid args `filters` for command `open`: expected extensions without blanks, brackets "
         "or slashes"},
        {"plugin:fs|write_text_file",
         {{"path", "/tmp/x"}},
         "invalid args `contents` for command `write_text_file`: command write_text_file missing "
         "required key contents"},
        {"plugin:fs|read_text_file",
         {},
         "invalid args `path` for command `read_text_file`: command read_text_file missing "
         "required key path"},
        {"plugin:fs|read_text_file",
         {{"path", "/x/../etc/passwd"}},
         "cannot traverse directory, rewrite the path without the use of `../`"},
        {"plugin:dialog|open",
         {{"options",
           QJsonObject{{"filters",
                        QJsonArray{QJsonObject{{"name", "x"}, {"extensions", QJsonArray{5}}}}}}}},
         "invalid args `filters` for command `open`: invalid type: integer `5`, expected a "
         "string"},
        {"plugin:dialog|save",
         {{"options", QJsonObject{{"filters", QJsonArray{"json"}}}}},
         "invalid args `filters` for command `save`: invalid type: string \"json\", expected a "
         "map"},
        {"plugin:event|listen",
         {{"event", "tray-sync"}, {"handler", "1"}},
         "invalid args `handler` for command `listen`: invalid type: string \"1\", expected an "
         "integer"},
        {"plugin:event|unlisten",
         {{"event", "tray-sync"}},
         "invalid args `eventId` for command `unlisten`: command unlisten missing required key "
         "eventId"},
        {"plugin:event|unlisten",
         {{"event", "tray-sync"}, {"eventId", 1.5}},
         "invalid args `eventId` for command `unlisten`: invalid type: floating point `1.5`, "
         "expected an integer"},
        {"plugin:process|exit",
         {{"code", "0"}},
         "invalid args `code` for command `exit`: invalid type: string \"0\", expected an "
         "integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(call(c.key, c.args).error, c.error);
    }
    // The bad filters were refused before a file dialog was asked for, so the backend has no
    // request on record.
    EXPECT_TRUE(dialogs_->file_requests().empty());
}

TEST_F(HostServices, ScriptedAnswersOfTheWrongKindFail) {
    dialogs_->queue({ScriptedDialog::Open, QStringList{at("elsewhere/a.json")}});
    // A mismatch still uses up the queued answer, which is why the second save finds none left
    // rather than failing on the same entry again.
    EXPECT_EQ(call("plugin:dialog|save", {}).error,
              "scripted answer meant for a \"open\" dialog, but a \"save\" dialog was shown");
    EXPECT_EQ(call("plugin:dialog|save", {}).error,
              "no scripted answer left for a \"save\" dialog");
}

TEST_F(HostServices, ShellOpensOnlyWebMailAndPhoneAddresses) {
    const char* openable[] = {"https://example.com/a?b=1#c", "http://127.0.0.1:8080/",
                              "mailto:someone@example.com", "tel:+62123456"};
    for (const char* url : openable) {
        SCOPED_TRACE(url);
        EXPECT_EQ(call("plugin:shell|open", {{"path", url}}).value, QJsonValue());
    }
    ASSERT_EQ(opened_.size(), std::size(openable));
    // Equality with the original address also shows that query and fragment reach the opener
    // unchanged.
    for (size_t i = 0; i < opened_.size(); ++i) EXPECT_EQ(opened_[i], QUrl(openable[i]));

    // "http:no-host" has an accepted scheme but is refused for want of a host, so the scheme alone
    // does not decide. The empty text is refused with the same message.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "velnor://app/index.html",
                            "http:no-host", "ftp://example.com/", "/usr/bin/xterm", ""}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(call("plugin:shell|open", {{"path", url}}).error,
                  std::string("Refused to open \"") + url +
                      "\": only http, https, mailto and tel addresses are opened");
    }
    EXPECT_EQ(
        call("plugin:shell|open", {{"path", "https://example.com"}, {"with", "firefox"}}).error,
        "invalid args `with` for command `open`: opening with a chosen program is not supported");
    // Still the four from the first loop: neither the refused addresses nor the call with `with`
    // reached the opener.
    EXPECT_EQ(opened_.size(), std::size(openable));
}

TEST(ScriptedAnswersFile, ParsesEveryKindAndRefusesUnknownOnes) {
    const auto answers = shell::parse_scripted_answers(R"([
        {"dialog": "save", "path": "/a/b.json"},
        {"dialog": "open", "paths": ["/a", "/b"]},
        {"dialog": "open", "path": null},
        {"dialog": "message"},
        {"dialog": "confirm", "button": "cancel"},
        {"dialog": "prompt", "text": "typed"},
        {"dialog": "prompt", "text": null}])");
    ASSERT_TRUE(answers.ok()) << answers.error();
    ASSERT_EQ(answers->size(), 7u);
    // A single "path" becomes a list of one, the same form as "paths"; a null path becomes no list
    // at all, which stands for a cancelled dialog.
    EXPECT_EQ((*answers)[0].paths, QStringList{"/a/b.json"});
    EXPECT_EQ((*answers)[1].paths, (QStringList{"/a", "/b"}));
    EXPECT_EQ((*answers)[2].paths, std::nullopt);
    EXPECT_EQ((*answers)[3].dialog, ScriptedDialog::Message);
    EXPECT_EQ((*answers)[4].button, MessageAnswer::Cancel);
    EXPECT_EQ((*answers)[5].text, "typed");
    EXPECT_EQ((*answers)[6].dialog, ScriptedDialog::Prompt);
    EXPECT_EQ((*answers)[6].text, std::nullopt);
    // In turn: not an array, an unknown dialog kind, and an unknown button. A bad entry fails the
    // parse as a whole instead of being skipped.
    for (const char* bad :
         {"{}", R"([{"dialog": "print"}])", R"([{"dialog": "confirm", "button": "yes"}])"})
        EXPECT_FALSE(shell::parse_scripted_answers(bad).ok()) << bad;
}

// The same App with Qt's own dialogs, answered here as the user would.
class HostServicesOnQtDialogs : public HostServices {
  protected:
    // dialogs_ stays null with this backend, so tests on this fixture must not queue answers or
    // read recorded requests.
    std::unique_ptr<shell::DialogBackend> dialog_backend() override {
        return shell::make_qt_dialog_backend();
    }
    void TearDown() override {
        // Modal dialogs can be stacked, and closing one makes the next the active one, hence the
        // loop. It runs before the App is destroyed, so a test that failed halfway leaves no
        // dialog up for the next one.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            QCoreApplication::processEvents();
        }
    }
};

// A save dialog given the proposed name and accepted as it stands, as Return in its name
// field does, saves under exactly that name, each '"' of it made '-'.
TEST_F(HostServicesOnQtDialogs, ASaveDialogAcceptedAsOfferedSavesTheProposedName) {
    ASSERT_TRUE(QDir().mkpath(at("elsewhere/with \"quotes\"")));
    struct Case {
        QString proposed;
        QString saved;
    };
    const Case cases[] = {
        {"Say \"hi\" now.md", "Say -hi- now.md"},
        {"Say \"hi\" now.html", "Say -hi- now.html"},
        {"\"quoted\"", "-quoted-"},
        {"a \"b\" \"c\".md", "a -b- -c-.md"},
        {"Plan.md", "Plan.md"},
        {"it's 3 × 2 € — “naïve”.md", "it's 3 × 2 € — “naïve”.md"},
        // Only the name is read as text; the folder is opened as it is.
        {"with \"quotes\"/Plan.md", "with \"quotes\"/Plan.md"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed.toStdString());
        // Uses start, not call: the reply cannot come until the dialog is accepted below, and call
        // would sit waiting for it.
        auto answer =
            start("plugin:dialog|save",
                  {{"options", QJsonObject{{"defaultPath", at("elsewhere/" + c.proposed)}}}});
        auto* dialog = shown<QFileDialog>();
        ASSERT_NE(dialog, nullptr);
        // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own accept still runs.
        static_cast<QDialog*>(dialog)->accept();
        ASSERT_TRUE(spin_until([&] { return answer->replies > 0; }));
        EXPECT_EQ(answer->value.value_or(QJsonValue()).toString(), at("elsewhere/" + c.saved))
            << answer->error.value_or("");
        // Waits for the dialog to go; otherwise shown() in the next round could return the old
        // one.
        spin_until([] { return QApplication::activeModalWidget() == nullptr; });
    }
}

// The page's prompt, confirm and alert: the program's own boxes, titled with its name and
// modal over the page's window, waited for by the page.
TEST_F(HostServicesOnQtDialogs, PageDialogsAreTheProgramsOwnBoxes) {
    QWidget window;
    window.show();
    auto* dialogs = dialog_;
    when_shown<QInputDialog>(&window, [](QInputDialog* box) {
        EXPECT_EQ(box->labelText(), "Image URL");
        EXPECT_EQ(box->textValue(), "https://");
        press_escape(box);
    });
    EXPECT_EQ(dialogs->prompt_for_page(&window, "Image URL", "https://"), std::nullopt);

    when_shown<QInputDialog>(&window, [](QInputDialog* box) {
        box->setTextValue("https://example.com/a.png");
        box->accept();
    });
    EXPECT_EQ(dialogs->prompt_for_page(&window, "Image URL", "https://"),
              "https://example.com/a.png");

    when_shown<QMessageBox>(&window, [](QMessageBox* box) {
        EXPECT_EQ(box->text(), "Delete?");
        press_escape(box);
    });
    EXPECT_FALSE(dialogs->confirm_for_page(&window, "Delete?"));

    when_shown<QMessageBox>(&window, [](QMessageBox* box) {
        EXPECT_EQ(box->text(), "Saved");
        box->defaultButton()->click();
    });
    // There is no result to compare: the handler above checks the box, and the call returns once
    // its default button is clicked.
    dialogs->alert_for_page(&window, "Saved");
}

// Qt's own dialogs: the call returns at once, the dialog is modal over its window, and
// the answer comes when the user is done.
class QtDialogs : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        window_ = std::make_unique<QWidget>();
        window_->show();
    }
    void TearDown() override {
        // An open dialog is closed while its parent window still exists. The window may already be
        // gone, as one test destroys it, and resetting an empty pointer does nothing.
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        window_.reset();
    }

    QTemporaryDir dir_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<shell::DialogBackend> backend_ = shell::make_qt_dialog_backend();
};

TEST_F(QtDialogs, SaveDialogAnswersTheChosenFileWithoutBlocking) {
    // Three layers: the outer optional tells whether the callback has run, the Result whether the
    // dialog worked, and the inner optional whether files were chosen or the dialog was cancelled.
    std::optional<Result<std::optional<QStringList>>> answer;
    shell::FileDialogRequest request;
    request.kind = shell::FileDialogKind::Save;
    request.default_path = dir_.path() + "/export.md";
    request.filters = {{"MD", {"md"}}};
    backend_->pick_files(request, window_.get(), [&](auto result) { answer = std::move(result); });
    EXPECT_FALSE(answer.has_value());

    auto* dialog = shown<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), window_.get());
    EXPECT_EQ(dialog->nameFilters(), QStringList{"MD (*.md)"});
    // "fileNameEdit" is the object name of the name field in Qt's widget-based file dialog. A
    // native dialog has no such child, so findChild would return null.
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("renamed");
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(spin_until([&] { return answer.has_value(); }));
    ASSERT_TRUE(answer->ok());
    // The name was typed without an ending, so "renamed" comes back as "renamed.md", in the folder
    // of the proposed path.
    EXPECT_EQ(answer->value(), QStringList{QDir(dir_.path()).filePath("renamed.md")});
}

TEST_F(QtDialogs, ARejectedOrOrphanedDialogAnswersCancelledOnce) {
    int answers = 0;
    // Starts with a value, so the empty result checked later must have come from the callback.
    std::optional<QStringList> last = QStringList{"unset"};
    shell::FileDialogRequest request;
    request.default_path = dir_.path();
    auto count = [&](Result<std::optional<QStringList>> result) {
        ++answers;
        last = result.value();
    };
    backend_->pick_files(request, window_.get(), count);
    shown<QFileDialog>()->reject();
    ASSERT_TRUE(spin_until([&] { return answers == 1; }));
    EXPECT_EQ(last, std::nullopt);

    backend_->pick_files(request, window_.get(), count);
    ASSERT_NE(shown<QFileDialog>(), nullptr);
    // Destroying the window also destroys its child dialog, with nobody having pressed a button.
    // The callback must still run, or a page waiting for the answer would wait forever.
    window_.reset();  // the window goes while its dialog is up
    ASSERT_TRUE(spin_until([&] { return answers == 2; }));
    // Gives a second answer time to arrive, for instance one from closing and another from
    // destruction, before the count is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(last, std::nullopt);
}

TEST_F(QtDialogs, MessageBoxesAnswerTheClickedButton) {
    struct Case {
        shell::MessageButtons buttons;
        QMessageBox::ButtonRole click;
        MessageAnswer expected;
    };
    for (const Case& c :
         {Case{shell::MessageButtons::OkCancel, QMessageBox::AcceptRole, MessageAnswer::Ok},
          Case{shell::MessageButtons::OkCancel, QMessageBox::RejectRole, MessageAnswer::Cancel},
          Case{shell::MessageButtons::Ok, QMessageBox::AcceptRole, MessageAnswer::Ok}}) {
        SCOPED_TRACE(int(c.click));
        std::optional<MessageAnswer> answer;
        // After the title, text, kind and button set come the labels of the accepting and the
        // rejecting button.
        shell::MessageRequest request{
            "Velnor", "Delete this note?", shell::MessageKind::Warning, c.buttons, "Yes", "No"};
        backend_->show_message(request, window_.get(),
                               [&](auto result) { answer = result.value(); });
        EXPECT_FALSE(answer.has_value());
        auto* box = shown<QMessageBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Delete this note?");
        // Finds the button by role, not label, so the same loop serves the OkCancel and the Ok
        // boxes.
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == c.click) button->click();
        ASSERT_TRUE(spin_until([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.expected);
        // As with the file dialogs, the old box must be gone before the next case looks for its
        // own.
        spin_until([] { return QApplication::activeModalWidget() == nullptr; });
    }
}

}  // namespace
