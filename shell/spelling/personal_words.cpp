#include "personal_words.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineProfile>
#include <algorithm>

#include "files/bounded_read.h"
#include "files/replace_file.h"

namespace velnor::shell {
namespace {

// A list past this holds far more words than anyone adds by hand.
constexpr qint64 kMaxListBytes = 4 * 1024 * 1024;
constexpr int kMaxWordBytes = 99;

}  // namespace

QString personal_words_path(const QWebEngineProfile& profile) {
    return QDir(profile.persistentStoragePath()).filePath(QStringLiteral("Custom Dictionary.txt"));
}

bool is_personal_word(const QString& word) {
    const QByteArray bytes = word.toUtf8();
    return !bytes.isEmpty() && bytes.size() <= kMaxWordBytes &&
           std::none_of(word.begin(), word.end(), [](QChar c) { return c.isSpace(); });
}

QByteArray with_personal_word(const QByteArray& current, const QString& word) {
    QByteArrayList words;
    for (const QByteArray& line : current.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith("checksum_v1") && !words.contains(trimmed))
            words << trimmed;
    }
    if (!words.contains(word.toUtf8())) words << word.toUtf8();
    return words.join('\n') + '\n';
}

Result<void> add_personal_word(const QString& path, const QString& word) {
    if (!is_personal_word(word)) return Error{"not a word the dictionary can keep"};
    const BoundedRead read = read_regular_file(path, kMaxListBytes);
    // A list that is not there yet starts empty; one that cannot be read is not replaced.
    if (!read.bytes && QFileInfo::exists(path)) return Error{read.reason.toStdString()};
    return replace_file(path, with_personal_word(read.bytes.value_or(QByteArray()), word));
}

}  // namespace velnor::shell
