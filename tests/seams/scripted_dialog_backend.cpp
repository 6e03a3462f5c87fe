#include "scripted_dialog_backend.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velnor::shell {
namespace {

constexpr std::pair<ScriptedDialog, const char*> kDialogNames[] = {
    {ScriptedDialog::Open, "open"},       {ScriptedDialog::Save, "save"},
    {ScriptedDialog::Message, "message"}, {ScriptedDialog::Confirm, "confirm"},
    {ScriptedDialog::Prompt, "prompt"},
};

std::string dialog_name(ScriptedDialog dialog) {
    for (const auto& [kind, name] : kDialogNames)
        if (kind == dialog) return name;
    return "?";
}

Result<ScriptedAnswer> parse_answer(const QJsonObject& entry) {
    ScriptedAnswer answer;
    const QString dialog = entry.value("dialog").toString();
    bool known = false;
    for (const auto& [kind, name] : kDialogNames) {
        if (dialog != QLatin1String(name)) continue;
        answer.dialog = kind;
        known = true;
    }
    if (!known)
        return Error{"scripted answer with unknown dialog \"" + dialog.toStdString() + "\""};

    if (entry.contains("paths")) {
        if (entry.value("paths").isArray()) {
            QStringList paths;
            for (const QJsonValue& path : entry.value("paths").toArray()) paths << path.toString();
            answer.paths = paths;
        }
    } else if (entry.value("path").isString()) {
        answer.paths = QStringList{entry.value("path").toString()};
    }
    if (entry.value("text").isString()) answer.text = entry.value("text").toString();
    const QString button = entry.value("button").toString("ok");
    if (button != "ok" && button != "cancel")
        return Error{"scripted answer with unknown button \"" + button.toStdString() + "\""};
    answer.button = button == "ok" ? MessageAnswer::Ok : MessageAnswer::Cancel;
    return answer;
}

class FileScriptedDialogBackend : public ScriptedDialogBackend {
  public:
    explicit FileScriptedDialogBackend(QString file) : file_(std::move(file)) {}

  protected:
    void refill() override {
        answers_.clear();
        QFile file(file_);
        if (!file.open(QIODevice::ReadOnly)) return;
        auto answers = parse_scripted_answers(file.readAll());
        if (!answers) return;
        for (size_t i = used_; i < answers->size(); ++i) answers_.push_back((*answers)[i]);
        if (!answers_.empty()) ++used_;  // the answer about to be taken
    }

  private:
    QString file_;
    size_t used_ = 0;
};

}  // namespace

Result<std::vector<ScriptedAnswer>> parse_scripted_answers(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return Error{"scripted answers must be a JSON array"};
    std::vector<ScriptedAnswer> answers;
    for (const QJsonValue& entry : document.array()) {
        auto answer = parse_answer(entry.toObject());
        if (!answer) return Error{answer.error()};
        answers.push_back(std::move(answer).value());
    }
    return answers;
}

Result<ScriptedAnswer> ScriptedDialogBackend::take(ScriptedDialog asked) {
    refill();
    if (answers_.empty())
        return Error{"no scripted answer left for a \"" + dialog_name(asked) + "\" dialog"};
    ScriptedAnswer answer = answers_.front();
    answers_.pop_front();
    if (answer.dialog != asked)
        return Error{"scripted answer meant for a \"" + dialog_name(answer.dialog) +
                     "\" dialog, but a \"" + dialog_name(asked) + "\" dialog was shown"};
    return answer;
}

void ScriptedDialogBackend::pick_files(const FileDialogRequest& request, QWidget*,
                                       FilesAnswer done) {
    file_requests_.push_back(request);
    auto answer =
        take(request.kind == FileDialogKind::Save ? ScriptedDialog::Save : ScriptedDialog::Open);
    if (!answer) return done(Error{answer.error()});
    done(answer->paths);
}

void ScriptedDialogBackend::show_message(const MessageRequest& request, QWidget*,
                                         ButtonAnswer done) {
    message_requests_.push_back(request);
    auto answer = take(request.buttons == MessageButtons::Ok ? ScriptedDialog::Message
                                                             : ScriptedDialog::Confirm);
    if (!answer) return done(Error{answer.error()});
    done(answer->button);
}

void ScriptedDialogBackend::ask_text(const TextRequest& request, QWidget*, TextAnswer done) {
    text_requests_.push_back(request);
    auto answer = take(ScriptedDialog::Prompt);
    if (!answer) return done(Error{answer.error()});
    done(answer->text);
}

std::unique_ptr<DialogBackend> make_file_scripted_dialog_backend(QString answers_file) {
    return std::make_unique<FileScriptedDialogBackend>(std::move(answers_file));
}

}  // namespace velnor::shell
