#pragma once

#include <QByteArray>
#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "services/dialog/dialog_backend.h"

namespace velnor::shell {

// Which dialog an answer is meant for: a pick of files or folders, a save, a message box
// with only OK, a box that also offers Cancel, or a question answered with text.
enum class ScriptedDialog { Open, Save, Message, Confirm, Prompt };

struct ScriptedAnswer {
    ScriptedDialog dialog = ScriptedDialog::Open;
    std::optional<QStringList> paths;  // nothing: the user cancelled
    MessageAnswer button = MessageAnswer::Ok;
    std::optional<QString> text = std::nullopt;  // nothing: the user cancelled
};

// Answers from a queue instead of the user; a dialog of another kind than the next answer
// expects, or one with no answer left, fails with a text that names both. Records what was
// asked.
class ScriptedDialogBackend : public DialogBackend {
  public:
    void queue(ScriptedAnswer answer) { answers_.push_back(std::move(answer)); }

    void pick_files(const FileDialogRequest& request, QWidget* parent, FilesAnswer done) override;
    void show_message(const MessageRequest& request, QWidget* parent, ButtonAnswer done) override;
    void ask_text(const TextRequest& request, QWidget* parent, TextAnswer done) override;

    [[nodiscard]] const std::vector<FileDialogRequest>& file_requests() const {
        return file_requests_;
    }
    [[nodiscard]] const std::vector<MessageRequest>& message_requests() const {
        return message_requests_;
    }
    [[nodiscard]] const std::vector<TextRequest>& text_requests() const { return text_requests_; }

  protected:
    // Lets a subclass fill the queue just before an answer is taken.
    virtual void refill() {}
    std::deque<ScriptedAnswer> answers_;

  private:
    Result<ScriptedAnswer> take(ScriptedDialog asked);

    std::vector<FileDialogRequest> file_requests_;
    std::vector<MessageRequest> message_requests_;
    std::vector<TextRequest> text_requests_;
};

// A JSON array of answers: {"dialog": "save", "path": "/x"}, {"dialog": "open", "paths":
// ["/a", "/b"]}, {"dialog": "open", "path": null} (cancelled), {"dialog": "message"},
// {"dialog": "confirm", "button": "ok" | "cancel"}, {"dialog": "prompt", "text": "typed"},
// {"dialog": "prompt", "text": null} (cancelled).
[[nodiscard]] Result<std::vector<ScriptedAnswer>> parse_scripted_answers(const QByteArray& json);

// Reads the answers file again before every dialog and takes the entry after those already
// used, so a test may append answers while the program runs.
std::unique_ptr<DialogBackend> make_file_scripted_dialog_backend(QString answers_file);

}  // namespace velnor::shell
