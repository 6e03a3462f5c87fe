/*
 * Shows file dialogs, message boxes and text questions with Qt's widgets and hands each outcome to
 * a callback. Each request builds a heap-allocated dialog that deletes itself on close, fills it
 * in, ties its finished signal to a shared one-shot answer and calls open(), which does not wait
 * for the user. The callback therefore normally runs later, from the event loop. The same one-shot
 * answer is tied to the dialog's destruction, so a dialog that goes away unfinished still reports
 * a cancel.
 */
#include "qt_dialog_backend.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <memory>

namespace velnor::shell {
namespace {

QString name_filter(const FileFilter& filter) {
    QStringList globs;
    for (const QString& extension : filter.extensions)
        globs << (extension == "*" ? QStringLiteral("*") : "*." + extension);
    return filter.name + " (" + globs.join(' ') + ")";
}

// A bare file name is offered in the Documents folder, which lies inside the scope.
QString default_folder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

// An empty path or an existing folder only sets where the dialog opens; another path also proposes
// a file name. "/home/u/a.md" opens /home/u with a.md filled in. A relative path keeps just its
// last component and is offered in the default folder.
void apply_default_path(QFileDialog& dialog, const QString& path) {
    if (path.isEmpty()) {
        dialog.setDirectory(default_folder());
        return;
    }
    const QFileInfo info(path);
    if (info.isAbsolute() && info.isDir()) {
        dialog.setDirectory(path);
        return;
    }
    dialog.setDirectory(info.isAbsolute() ? info.absolutePath() : default_folder());
    dialog.selectFile(info.fileName());
}

// Answers once: from the dialog's own end, or with "cancelled" when its window goes first
// (a parent window that closes takes its dialogs along without a finished signal).
template <typename Answer>
struct OnceAnswer {
    std::function<void(Answer)> done;
    bool answered = false;
    void operator()(Answer answer) {
        // The flag is set before the callback runs, so a callback that itself destroys the dialog
        // cannot cause a second answer.
        if (std::exchange(answered, true)) return;
        done(std::move(answer));
    }
};

template <typename Answer>
std::shared_ptr<OnceAnswer<Answer>> answer_once(QObject* dialog, std::function<void(Answer)> done,
                                                Answer on_destroyed) {
    auto once = std::make_shared<OnceAnswer<Answer>>(OnceAnswer<Answer>{std::move(done)});
    // When destroyed is emitted the derived dialog is already gone, so this handler uses only the
    // stored answer and does not touch the dialog. After a normal finish it still fires, and the
    // flag makes it do nothing.
    QObject::connect(dialog, &QObject::destroyed, [once, on_destroyed] { (*once)(on_destroyed); });
    return once;
}

class QtDialogBackend : public DialogBackend {
  public:
    void pick_files(const FileDialogRequest& request, QWidget* parent, FilesAnswer done) override {
        auto* dialog = new QFileDialog(parent, request.title);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        if (request.kind == FileDialogKind::Save) {
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
        } else if (request.directory) {
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly);
        } else {
            dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles
                                                 : QFileDialog::ExistingFile);
        }
        QStringList filters;
        for (const auto& filter : request.filters) filters << name_filter(filter);
        if (!filters.isEmpty()) dialog->setNameFilters(filters);
        // The dialog appends the default suffix to a typed name that has none: with md as the
        // first extension, "notes" comes back as "notes.md". The wildcard "*" is no suffix and
        // must not be appended.
        if (request.kind == FileDialogKind::Save && !request.filters.empty() &&
            !request.filters.front().extensions.isEmpty() &&
            request.filters.front().extensions.front() != "*")
            dialog->setDefaultSuffix(request.filters.front().extensions.front());
        apply_default_path(*dialog, request.default_path);

        using Answer = Result<std::optional<QStringList>>;
        auto once = answer_once<Answer>(dialog, std::move(done), Answer(std::nullopt));
        // The dialog is also the context object, so the connection ends with it and the captured
        // pointer stays valid whenever the handler runs. An accepted dialog with no selected file
        // counts as cancelled.
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, once](int result) {
            if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
                (*once)(Answer(std::optional(dialog->selectedFiles())));
            else
                (*once)(Answer(std::nullopt));
        });
        dialog->open();
    }

    void show_message(const MessageRequest& request, QWidget* parent, ButtonAnswer done) override {
        const QMessageBox::Icon icon = request.kind == MessageKind::Error ? QMessageBox::Critical
                                       : request.kind == MessageKind::Warning
                                           ? QMessageBox::Warning
                                           : QMessageBox::Information;
        auto* box =
            new QMessageBox(icon, request.title, request.message, QMessageBox::NoButton, parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // An empty label takes the standard button with Qt's own text; a given label makes a
        // custom button that gets its meaning from its role.
        QPushButton* ok = request.ok_label.isEmpty()
                              ? box->addButton(QMessageBox::Ok)
                              : box->addButton(request.ok_label, QMessageBox::AcceptRole);
        QPushButton* cancel = nullptr;
        if (request.buttons == MessageButtons::OkCancel)
            cancel = request.cancel_label.isEmpty()
                         ? box->addButton(QMessageBox::Cancel)
                         : box->addButton(request.cancel_label, QMessageBox::RejectRole);
        box->setDefaultButton(ok);
        // Escape and the window's close button act as this button. With OK alone they answer Ok;
        // with both buttons they answer Cancel.
        box->setEscapeButton(cancel ? cancel : ok);

        using Answer = Result<MessageAnswer>;
        auto once = answer_once<Answer>(box, std::move(done), Answer(MessageAnswer::Cancel));
        // The clicked button is compared by pointer, because the result code of a custom-labelled
        // button does not identify it as OK or Cancel.
        QObject::connect(box, &QMessageBox::finished, box, [box, ok, once](int) {
            (*once)(Answer(box->clickedButton() == ok ? MessageAnswer::Ok : MessageAnswer::Cancel));
        });
        box->open();
    }

    void ask_text(const TextRequest& request, QWidget* parent, TextAnswer done) override {
        auto* dialog = new QInputDialog(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(request.title);
        dialog->setLabelText(request.message);
        dialog->setTextValue(request.default_text);

        using Answer = Result<std::optional<QString>>;
        auto once = answer_once<Answer>(dialog, std::move(done), Answer(std::nullopt));
        // Accepting an empty field answers with an empty string, which stays distinct from the
        // nullopt of a cancelled question.
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, once](int result) {
            if (result == QDialog::Accepted)
                (*once)(Answer(std::optional(dialog->textValue())));
            else
                (*once)(Answer(std::nullopt));
        });
        dialog->open();
    }
};

}  // namespace

std::unique_ptr<DialogBackend> make_qt_dialog_backend() {
    return std::make_unique<QtDialogBackend>();
}

}  // namespace velnor::shell
