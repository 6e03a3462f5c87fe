/*
 * Calls the updater's commands through a whole App, with a loopback HTTPS server in the release
 * server's place and a small file in a temporary folder in the installed program's. A typical test
 * sets routes on `server_`, adjusts a copy of `config()`, starts the app, then passes the `rid`
 * from a check to `download_and_install`. It then compares the answer, the channel messages, the
 * server's request log and the folder's contents. Server, page and service share the test's
 * thread, so nothing advances unless the event loop runs. Certificates, keys and package are made
 * once per suite; the folder, server and app are new for each test.
 */
#include "services/updater/updater_service.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <memory>
#include <optional>

#include "app.h"
#include "app_context.h"
#include "asset_table.h"
#include "bridge/page_channels.h"
#include "loopback_https.h"
#include "page_answer.h"

using namespace velnor;
using velnor::test_support::Answer;
using velnor::test_support::canned;
using velnor::test_support::CannedReply;
using velnor::test_support::LoopbackHttps;
using velnor::test_support::spin_until;
using velnor::test_support::TestCertificates;

namespace {

// This is kTemplate with `linux` and `0.1.9` filled in. It has to follow the version set in
// config(), because the server matches whole paths and answers 404 to any other.
constexpr const char* kCheckPath = "/api/app-releases/update-check/linux/0.1.9";
constexpr const char* kTemplate = "/api/app-releases/update-check/{{target}}/{{current_version}}";

// The marker for an unreadable file keeps a vanished program file distinct from an empty one when
// a test compares contents.
QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A program that cannot start, runs longer than 60 seconds or exits with a nonzero code counts as
// failed.
bool run(const QString& program, const QStringList& args, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, args);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

// Tests compare inodes before and after an install: a changed number means another file took over
// the name, an equal one that the file was not swapped. A failed stat gives 0.
ino_t inode_of(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// The mask drops the file-type bits, so a regular file's 0100755 becomes 0755 and compares
// directly with a chmod value.
mode_t mode_of(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Root writes into any folder; without CAP_DAC_OVERRIDE it meets the folder's mode like
// anyone else. Capabilities are per thread, and this one runs the service.
class WithoutDacOverride {
  public:
    // Only the effective set is reduced. The capability stays in the permitted set, which is what
    // lets the destructor raise it again. If either system call fails, `active_` stays false and
    // the destructor changes nothing.
    WithoutDacOverride() {
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        // Version 3 of the interface spreads 64 capability bits over two structs, so both must be
        // passed. CAP_DAC_OVERRIDE is number 1, hence bit 1 of the first.
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    // Later tests run on this same thread, so the saved set has to come back when the scope ends.
    ~WithoutDacOverride() {
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }

  private:
    // The 0 is the pid field and stands for the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

// What the suite shares: the test CA, two minisign key pairs and a package.
struct Fixtures {
    QTemporaryDir dir;
    TestCertificates certificates;
    QString key;  // base64 of the trusted public-key file
    QByteArray package;
};
Fixtures* fixtures = nullptr;

class Updater : public ::testing::Test {
  protected:
    // Runs once per test suite rather than per test, since starting openssl and minisign is slow.
    // UpdaterFault inherits it and so gets certificates and keys of its own.
    static void SetUpTestSuite() {
        fixtures = new Fixtures;
        const QString at = fixtures->dir.path();
        std::string error;
        auto made = velnor::test_support::make_test_certificates(at, error);
        ASSERT_TRUE(made) << error;
        fixtures->certificates = *made;
        // `-W` makes keys without a password, so that neither this run nor sign() stops at a
        // prompt; `-f` overwrites existing files.
        for (const char* name : {"trusted", "other"})
            ASSERT_TRUE(
                run("minisign",
                    {"-G", "-W", "-f", "-p", QString(name) + ".pub", "-s", QString(name) + ".key"},
                    at));
        // The updater's key is the whole .pub file in base64, comment line included, not just the
        // key line inside it.
        fixtures->key = QString::fromLatin1(file_bytes(at + "/trusted.pub").toBase64());
        // That is 307207 bytes, more than the loopback server's 256 KiB chunk, so the body takes
        // two reads there: 262144 and 45063 bytes. The division below rounds down to 76801 words,
        // which keeps the fill inside the buffer.
        fixtures->package.resize(300 * 1024 + 7);
        QRandomGenerator(14).fillRange(reinterpret_cast<quint32*>(fixtures->package.data()),
                                       fixtures->package.size() / 4);
    }
    static void TearDownTestSuite() { delete fixtures; }

    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        target_ = folder_.path() + "/velnor";
        ASSERT_TRUE(write_file(target_, "the running program"));
        ::chmod(QFile::encodeName(target_).constData(), 0755);
        // The server picks its port here, so config() and publish(), which build URLs from it, can
        // only be used afterwards.
        server_ = std::make_unique<LoopbackHttps>(fixtures->certificates);
        page_ = new QWebEnginePage(&profile_);
        channels_ = new shell::PageChannels(page_);
        // Messages are kept in order of arrival, which the install test relies on when it expects
        // Started first and Finished last.
        QObject::connect(channels_, &shell::PageChannels::message,
                         [this](const QJsonObject& message) { messages_.push_back(message); });
    }
    // The app goes first, while the page and its channels still exist. The page must go before
    // `profile_`, which is destroyed with the members after this function, because a web engine
    // profile has to outlive its pages. The mode is restored because a folder left at 0555 would
    // keep its entries from being removed.
    void TearDown() override {
        app_.reset();
        delete page_;
        ::chmod(QFile::encodeName(folder_.path()).constData(), 0700);
    }

    // Returns a fresh value each time, so a test can change one setting before start_app() without
    // affecting others. The extra CA is what makes the server's certificate verifiable.
    shell::UpdaterConfig config(const QString& endpoint_path = kTemplate) const {
        shell::UpdaterConfig c;
        c.endpoints = {server_->url(endpoint_path).toStdString()};
        c.pubkey = fixtures->key.toStdString();
        c.target.current_version = "0.1.9";
        c.install_path = target_;
        c.extra_ca_certificates = {fixtures->certificates.ca};
        return c;
    }

    // The configuration moves into the service, so every change to it has to be made before this
    // call.
    void start_app(shell::UpdaterConfig c) {
        std::vector<std::unique_ptr<shell::HostService>> services;
        services.push_back(std::make_unique<shell::UpdaterService>(std::move(c)));
        app_ = std::make_unique<shell::App>(
            config::build_app_context(assets::embedded_asset_table()), shell::StateRegistry{},
            std::move(services), nullptr, nullptr, QStringList{}, new QWebEngineProfile(),
            shell::PagePorts{});
    }

    // Returns at once; the shared Answer is filled in later, while the event loop runs. Tests use
    // it directly when something must happen during a pending command.
    std::shared_ptr<Answer> send(const std::string& key, const QJsonObject& args) {
        return test_support::start_page_call(*app_, key, args, channels_);
    }

    // Spins the event loop until a reply arrives, which also lets the server on this thread do its
    // work. The extra processEvents() gives a wrongly repeated reply the chance to show up before
    // the count is checked. On a timeout the Answer comes back without a reply.
    Answer call(const std::string& key, const QJsonObject& args = {}) {
        auto answer = send(key, args);
        EXPECT_TRUE(spin_until([&] { return answer->replies > 0; })) << key;
        QCoreApplication::processEvents();
        EXPECT_EQ(answer->replies, 1) << key;
        return *answer;
    }

    // The manifest of a 0.2.0 release whose package the server serves at /package.
    void publish(const QByteArray& signature, const QString& package_url = {}) {
        // The manifest's platform key carries the architecture, `linux-x86_64`, while the check
        // path says only `linux`.
        const QJsonObject platform{
            {"url", package_url.isEmpty() ? server_->url("/package") : package_url},
            {"signature", QString::fromLatin1(signature)}};
        const QJsonObject manifest{{"version", "0.2.0"},
                                   {"notes", "Faster sync"},
                                   {"pub_date", "2026-03-01T10:00:00Z"},
                                   {"platforms", QJsonObject{{"linux-x86_64", platform}}}};
        // Only the check path is routed here; a test that downloads has to route /package itself.
        server_->route(kCheckPath, canned(200, QJsonDocument(manifest).toJson()));
    }

    // Base64 of the `.minisig` text of `bytes` signed with the suite's key `key_name`.
    QByteArray sign(const QByteArray& bytes, const char* key_name = "trusted",
                    const QStringList& extra = {}) {
        // The counter keeps names apart within a test. It restarts at 0 for the next test while
        // the folder is shared by the suite, so the files are removed again below.
        const QString at = fixtures->dir.path() + "/sign-" + QString::number(++signed_);
        EXPECT_TRUE(write_file(at, bytes));
        EXPECT_TRUE(run("minisign",
                        QStringList{"-S", "-s", fixtures->dir.path() + "/" + key_name + ".key",
                                    "-m", at, "-x", at + ".minisig", "-t", "velnor 0.2.0"} +
                            extra,
                        folder_.path()));
        const QByteArray signature = file_bytes(at + ".minisig").toBase64();
        QFile::remove(at);
        QFile::remove(at + ".minisig");
        return signature;
    }

    // Gives -1 when the check produced no value and 0 when the value holds no `rid`, neither of
    // which is an id a found release gets.
    int check_rid() {
        const Answer found = call("plugin:updater|check");
        EXPECT_TRUE(found.value && found.value->isObject()) << found.error.value_or("");
        return found.value ? found.value->toObject().value("rid").toInt() : -1;
    }

    // The string names channel 5, and the messages of the install then carry 5 in their `channel`
    // field.
    QJsonObject install_args(int rid) const { return {{"onEvent", "__CHANNEL__:5"}, {"rid", rid}}; }

    // Hidden entries are included because the updater's temporary file starts with a dot; without
    // them a leftover would go unnoticed.
    QStringList folder_entries() const {
        return QDir(folder_.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder_;
    QString target_;
    std::unique_ptr<LoopbackHttps> server_;
    QWebEngineProfile profile_;
    QWebEnginePage* page_ = nullptr;
    shell::PageChannels* channels_ = nullptr;
    std::vector<QJsonObject> messages_;
    std::unique_ptr<shell::App> app_;
    int signed_ = 0;
};

TEST_F(Updater, NoContentMeansNoUpdate) {
    server_->route(kCheckPath, canned(204));
    start_app(config());
    const Answer answer = call("plugin:updater|check");
    // A default QJsonValue is JSON null, so this expects a successful answer of null, not a
    // missing one.
    EXPECT_EQ(answer.value, QJsonValue()) << answer.error.value_or("");
    ASSERT_EQ(server_->log.size(), 1u);
    EXPECT_EQ(server_->log[0].path, kCheckPath);
    EXPECT_EQ(server_->log[0].headers.value("accept"), "application/json");
}

TEST_F(Updater, AServerErrorFailsWithTheReleaseText) {
    server_->route(kCheckPath, canned(500, "oops"));
    start_app(config());
    EXPECT_EQ(call("plugin:updater|check").error,
              "Could not fetch a valid release JSON from the remote");
}

TEST_F(Updater, ANewerReleaseAnswersItsSixFields) {
    // No key made this signature and /package has no route, yet the check succeeds: the signature
    // is judged at installation, not here.
    publish("c2ln");
    start_app(config());
    const Answer answer = call("plugin:updater|check");
    ASSERT_TRUE(answer.value && answer.value->isObject()) << answer.error.value_or("");
    const QJsonObject update = answer.value->toObject();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical.
    EXPECT_EQ(update.keys(),
              (QStringList{"body", "currentVersion", "date", "rawJson", "rid", "version"}));
    EXPECT_GT(update.value("rid").toInt(), 0);
    EXPECT_EQ(update.value("currentVersion"), "0.1.9");
    EXPECT_EQ(update.value("version"), "0.2.0");
    EXPECT_EQ(update.value("date"), "2026-03-01T10:00:00Z");
    EXPECT_EQ(update.value("body"), "Faster sync");
    EXPECT_TRUE(update.value("rawJson").toObject().contains("platforms"));
}

// The server offers 0.1.8 to a program at 0.1.9, so the answer is null although the page asks for
// downgrades. The logged path shows that the page's `target` was ignored too: it still says
// `linux`, not `windows`.
TEST_F(Updater, PageOptionsCannotAskForAnOlderRelease) {
    server_->route(kCheckPath,
                   canned(200, R"({"version":"0.1.8","url":"https://x/p","signature":"s"})"));
    start_app(config());
    const Answer answer = call("plugin:updater|check",
                               {{"allowDowngrades", true}, {"target", "windows"}, {"timeout", 1}});
    EXPECT_EQ(answer.value, QJsonValue()) << answer.error.value_or("");
    ASSERT_EQ(server_->log.size(), 1u);
    EXPECT_EQ(server_->log[0].path, kCheckPath);
}

// Starting the app with such an endpoint works; the refusal is the answer to the check.
TEST_F(Updater, AnHttpEndpointIsRefusedBeforeAnyRequest) {
    shell::UpdaterConfig c = config();
    c.endpoints = {server_->url(kTemplate).replace("https://", "http://").toStdString()};
    start_app(std::move(c));
    EXPECT_EQ(call("plugin:updater|check").error,
              "The configured updater endpoint must use a secure protocol like `https`.");
    EXPECT_TRUE(server_->log.empty());
}

TEST_F(Updater, AnUntrustedCertificateFailsTheCheck) {
    server_->route(kCheckPath, canned(204));
    shell::UpdaterConfig c = config();
    // Without the test CA nothing vouches for the server's certificate and the handshake fails.
    // The server logs a request only after reading it through TLS, so its log stays empty.
    c.extra_ca_certificates.clear();
    start_app(std::move(c));
    const Answer answer = call("plugin:updater|check");
    ASSERT_TRUE(answer.error.has_value());
    EXPECT_NE(answer.error->find("SSL"), std::string::npos) << *answer.error;
    EXPECT_TRUE(server_->log.empty());
}

TEST_F(Updater, ASignedPackageReplacesTheProgramFile) {
    publish(sign(fixtures->package));
    server_->route("/package", canned(200, fixtures->package));
    start_app(config());
    const ino_t before = inode_of(target_);
    const Answer installed = call("plugin:updater|download_and_install", install_args(check_rid()));
    ASSERT_EQ(installed.value, QJsonValue()) << installed.error.value_or("");

    // The least possible is Started, one Progress and Finished. The number of Progress messages
    // depends on how the data arrives, so the loop checks their order and sum instead.
    ASSERT_GE(messages_.size(), 3u);
    qint64 received = 0;
    for (size_t i = 0; i < messages_.size(); ++i) {
        EXPECT_EQ(messages_[i].value("channel").toInt(), 5);
        const QJsonObject event = messages_[i].value("payload").toObject();
        const QString name = event.value("event").toString();
        if (i == 0) {
            EXPECT_EQ(name, "Started");
            EXPECT_EQ(event.value("data").toObject().value("contentLength").toInteger(),
                      fixtures->package.size());
        } else if (i + 1 == messages_.size()) {
            EXPECT_EQ(name, "Finished");
        } else {
            EXPECT_EQ(name, "Progress");
            received += event.value("data").toObject().value("chunkLength").toInteger();
        }
    }
    EXPECT_EQ(received, fixtures->package.size());
    EXPECT_EQ(file_bytes(target_), fixtures->package);
    // The response carries no file mode, so the new file must have been given the old one's.
    EXPECT_EQ(mode_of(target_), 0755u);
    EXPECT_NE(inode_of(target_), before);
    EXPECT_EQ(folder_entries(), QStringList{"velnor"});
    ASSERT_EQ(server_->log.size(), 2u);
    // Entry 0 is the check and entry 1 the package. An unencoded transfer keeps the reported
    // lengths equal to the size of the package itself.
    EXPECT_EQ(server_->log[1].headers.value("accept-encoding"), "identity");
}

TEST_F(Updater, ALegacySignatureInstallsToo) {
    // `-l` makes minisign sign the file's own bytes, where its default signs a hash of them; the
    // updater has to accept both forms.
    publish(sign(fixtures->package, "trusted", {"-l"}));
    server_->route("/package", canned(200, fixtures->package));
    start_app(config());
    const Answer installed = call("plugin:updater|download_and_install", install_args(check_rid()));
    ASSERT_EQ(installed.value, QJsonValue()) << installed.error.value_or("");
    EXPECT_EQ(file_bytes(target_), fixtures->package);
}

TEST_F(Updater, MessagesStopWhenThePageNavigates) {
    publish(sign(fixtures->package));
    CannedReply slow = canned(200, fixtures->package);
    slow.delay_ms = 500;  // the page has moved on before the first byte
    server_->route("/package", slow);
    start_app(config());
    // send() rather than call(), since the page has to navigate while the install is pending. The
    // nested check_rid() still finishes first.
    auto installed = send("plugin:updater|download_and_install", install_args(check_rid()));
    bool navigated = false;
    QObject::connect(page_, &QWebEnginePage::loadStarted, [&] { navigated = true; });
    page_->setHtml("<p>another document</p>");
    ASSERT_TRUE(spin_until([&] { return navigated; }));
    // Confirms that navigation came before the first message; otherwise the later check would
    // prove nothing about stopping them.
    ASSERT_TRUE(messages_.empty());
    ASSERT_TRUE(spin_until([&] { return installed->replies > 0; }));
    // Leaving the page silences the channel but does not cancel the install, which still answers
    // and replaces the file.
    EXPECT_EQ(installed->value, QJsonValue()) << installed->error.value_or("");
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(file_bytes(target_), fixtures->package);
}

TEST_F(Updater, UnknownReleasesAndASecondInstallAreRefused) {
    publish(sign(fixtures->package));
    server_->route("/package", canned(200, fixtures->package));
    start_app(config());
    // No check has run yet, so no release is known under any id.
    EXPECT_EQ(call("plugin:updater|download_and_install", install_args(99)).error,
              "No update with resource id 99 was found; check for updates again.");
    EXPECT_EQ(
        call("plugin:updater|download_and_install", {{"onEvent", "__CHANNEL__:5"}, {"rid", "1"}})
            .error,
        "invalid args `rid` for command `download_and_install`: invalid type: string "
        "\"1\", expected an integer");
    const int rid = check_rid();
    // The first install is only started. The second call must be refused while it is under way,
    // and the first must still succeed afterwards.
    auto first = send("plugin:updater|download_and_install", install_args(rid));
    EXPECT_EQ(call("plugin:updater|download_and_install", install_args(rid)).error,
              "An update is already being installed.");
    ASSERT_TRUE(spin_until([&] { return first->replies > 0; }));
    EXPECT_EQ(first->value, QJsonValue()) << first->error.value_or("");
    EXPECT_EQ(call("plugin:updater|download_and_install", {{"rid", rid}}).error,
              "invalid args `onEvent` for command `download_and_install`: expected a channel");
}

TEST_F(Updater, DownloadAndInstallApartAreNotCommands) {
    start_app(config());
    EXPECT_EQ(call("plugin:updater|install").error, "Command install not found");
    EXPECT_EQ(call("plugin:updater|download").error, "Command download not found");
}

// Each value spoils one thing in an otherwise good release. Only TamperedByte and Dropped can show
// themselves after the package is requested; the other five must be refused before that.
enum class Fault {
    TamperedByte,
    OtherKey,
    BadBase64,
    BadSignatureText,
    HttpUrl,
    Dropped,
    Unwritable
};

struct FaultCase {
    const char* name;
    Fault fault;
    const char* error;  // the answer starts with it
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class UpdaterFault : public Updater, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(UpdaterFault, LeavesTheProgramFileAsItWas) {
    const FaultCase& c = GetParam();
    QByteArray served = fixtures->package;
    QByteArray signature = sign(fixtures->package);
    QString url;
    // The reply has its own copy of the body, so damaging it leaves the shared package and the
    // signature alone.
    CannedReply package = canned(200, served);
    switch (c.fault) {
        // Flipping one bit of byte 1000 keeps the length right, so only the signature can reveal
        // the change.
        case Fault::TamperedByte:
            package.body[1000] = char(package.body[1000] ^ 0x01);
            break;
        case Fault::OtherKey:
            signature = sign(fixtures->package, "other");
            break;
        case Fault::BadBase64:
            signature = "this is not base64!";
            break;
        // This decodes as base64 without trouble, so it gets past the check that BadBase64 fails
        // and reaches the parsing of the signature text.
        case Fault::BadSignatureText:
            signature = QByteArray("not a minisign file\n").toBase64();
            break;
        case Fault::HttpUrl:
            url = server_->url("/package").replace("https://", "http://");
            break;
        // The head still announces all 307207 bytes while the connection closes after 153603.
        case Fault::Dropped:
            package.close_after = served.size() / 2;
            break;
        case Fault::Unwritable:
            break;
    }
    publish(signature, url);
    server_->route("/package", package);
    start_app(config());
    const int rid = check_rid();
    const ino_t before = inode_of(target_);
    Answer answer;
    // The folder turns read-only just before the install, and the capability is dropped for that
    // call alone. Run as root, the test would otherwise write into the folder despite its mode.
    if (c.fault == Fault::Unwritable) {
        ::chmod(QFile::encodeName(folder_.path()).constData(), 0555);
        WithoutDacOverride unprivileged;
        answer = call("plugin:updater|download_and_install", install_args(rid));
    } else {
        answer = call("plugin:updater|download_and_install", install_args(rid));
    }
    ASSERT_TRUE(answer.error.has_value());
    // rfind() with position 0 can match only at the start, so it returns 0 exactly when the answer
    // begins with the expected text.
    EXPECT_EQ(answer.error->rfind(c.error, 0), 0u) << *answer.error;
    EXPECT_EQ(file_bytes(target_), "the running program");
    EXPECT_EQ(inode_of(target_), before);
    EXPECT_EQ(folder_entries(), QStringList{"velnor"});
    const bool downloads = c.fault == Fault::TamperedByte || c.fault == Fault::Dropped;
    EXPECT_EQ(server_->log.size(), downloads ? 2u : 1u);
}

// The lambda's result ends the test's name, as in `.../TamperedByte`, so case names must be unique
// and free of spaces. Some expected texts are only beginnings, because what follows varies, such
// as the folder's path.
INSTANTIATE_TEST_SUITE_P(
    Faults, UpdaterFault,
    ::testing::Values(
        FaultCase{"TamperedByte", Fault::TamperedByte,
                  "The update's signature does not match the downloaded package."},
        FaultCase{"OtherKey", Fault::OtherKey, "The update is signed with another key"},
        FaultCase{"BadBase64", Fault::BadBase64, "The update's signature is not valid base64."},
        FaultCase{"BadSignatureText", Fault::BadSignatureText,
                  "The update's signature is not a minisign signature file."},
        FaultCase{"HttpUrl", Fault::HttpUrl, "The update's download URL must use https."},
        FaultCase{"DroppedConnection", Fault::Dropped, "The update download"},
        FaultCase{"UnwritableFolder", Fault::Unwritable,
                  "The update cannot be installed: the folder "}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(Updater, ACheckPastItsLimitFailsSayingSo) {
    CannedReply late = canned(204);
    // The reply comes ten times later than the limit of 300 ms set below, so a slow machine does
    // not change which one wins.
    late.delay_ms = 3000;
    server_->route(kCheckPath, late);
    shell::UpdaterConfig c = config();
    c.check_limit = std::chrono::milliseconds(300);
    start_app(std::move(c));
    EXPECT_EQ(call("plugin:updater|check").error, "The release check timed out after 300 ms.");
}

TEST_F(Updater, AStalledDownloadFailsAndLeavesTheProgramFile) {
    publish(sign(fixtures->package));
    CannedReply stalls = canned(200, fixtures->package);
    // The server sends 102402 of the 307207 bytes and then, because of `hang`, keeps the
    // connection open. No network error ends the download, so only the stall limit can.
    stalls.close_after = fixtures->package.size() / 3;
    stalls.hang = true;
    server_->route("/package", stalls);
    shell::UpdaterConfig c = config();
    c.stall_limit = std::chrono::milliseconds(400);
    start_app(std::move(c));
    const Answer answer = call("plugin:updater|download_and_install", install_args(check_rid()));
    EXPECT_EQ(answer.error, "The update download stalled: no data came for 400 ms.");
    EXPECT_EQ(file_bytes(target_), "the running program");
    EXPECT_EQ(folder_entries(), QStringList{"velnor"});
}

TEST_F(Updater, AStaleTemporaryFileOfACrashIsRemoved) {
    // The name has the form of the updater's temporary files, with a suffix this run did not
    // choose, so the cleanup has to go by the pattern.
    ASSERT_TRUE(write_file(folder_.path() + "/.velnor.update-AbC123", "half a package"));
    publish(sign(fixtures->package));
    server_->route("/package", canned(200, fixtures->package));
    start_app(config());
    const Answer installed = call("plugin:updater|download_and_install", install_args(check_rid()));
    ASSERT_EQ(installed.value, QJsonValue()) << installed.error.value_or("");
    EXPECT_EQ(folder_entries(), QStringList{"velnor"});
}

}  // namespace
