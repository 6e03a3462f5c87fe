#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "result.h"

class QWidget;

namespace velnor::shell {

struct FileFilter {
    QString name;
    QStringList extensions;  // without the dot; "*" for any
};

enum class FileDialogKind { Open, Save };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString title;
    QString default_path;  // a folder, a file, or a bare file name
    std::vector<FileFilter> filters;
    bool multiple = false;
    bool directory = false;
    bool recursive = false;
};

enum class MessageKind { Info, Warning, Error };
enum class MessageButtons { Ok, OkCancel };
enum class MessageAnswer { Ok, Cancel };

struct MessageRequest {
    QString title;
    QString message;
    MessageKind kind = MessageKind::Info;
    MessageButtons buttons = MessageButtons::Ok;
    QString ok_label;  // empty: the platform's own text
    QString cancel_label;
};

// A question answered with a line of text, as a page's window.prompt asks it.
struct TextRequest {
    QString title;
    QString message;
    QString default_text;
};

// Shows modal UI without blocking the event loop: each call answers its callback exactly
// once, later, on the UI thread. Picked paths are absolute; nothing means cancelled.
class DialogBackend {
  public:
    using FilesAnswer = std::function<void(Result<std::optional<QStringList>>)>;
    using ButtonAnswer = std::function<void(Result<MessageAnswer>)>;
    using TextAnswer = std::function<void(Result<std::optional<QString>>)>;

    virtual ~DialogBackend() = default;
    virtual void pick_files(const FileDialogRequest& request, QWidget* parent,
                            FilesAnswer done) = 0;
    virtual void show_message(const MessageRequest& request, QWidget* parent,
                              ButtonAnswer done) = 0;
    virtual void ask_text(const TextRequest& request, QWidget* parent, TextAnswer done) = 0;
};

}  // namespace velnor::shell
