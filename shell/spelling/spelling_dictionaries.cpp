/*
 * Looks for the folder of .bdic files in a fixed order of places and derives the language list
 * from the file names in it. The lookup and apply_spelling_dictionary_folder share one environment
 * variable: once that function has set it, later lookups end at the variable and try no other
 * place.
 */
#include "spelling_dictionaries.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

#include "executable_path.h"

namespace velnor::shell {
namespace {

constexpr char kFolderVariable[] = "QTWEBENGINE_DICTIONARIES_PATH";
constexpr char kFolderName[] = "qtwebengine_dictionaries";

QString beside_program() { return QFileInfo(executable_path()).dir().filePath(kFolderName); }

// Resolves the compiled-in path against the program's own directory, not the working directory;
// cleanPath folds any ".." parts.
QString installed_folder() {
    return QDir::cleanPath(QFileInfo(executable_path())
                               .dir()
                               .filePath(QStringLiteral(VELNOR_DICTIONARIES_FROM_BINDIR)));
}

bool is_folder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

}  // namespace

QString spelling_dictionary_folder() {
    // The engine takes an empty variable for an unset one.
    if (!qEnvironmentVariableIsEmpty(kFolderVariable)) {
        const QString named = qEnvironmentVariable(kFolderVariable);
        // A named folder that does not exist gives an empty result instead of falling through to
        // the other places.
        return is_folder(named) ? named : QString();
    }
    // The installed folder is the one apply_spelling_dictionary_folder names to the engine.
    for (const QString& folder :
         {beside_program(), installed_folder(),
          QDir(QLibraryInfo::path(QLibraryInfo::DataPath)).filePath(kFolderName)})
        if (is_folder(folder)) return folder;
    return {};
}

void apply_spelling_dictionary_folder() {
    if (!qEnvironmentVariableIsEmpty(kFolderVariable) || is_folder(beside_program())) return;
    const QString installed = installed_folder();
    if (is_folder(installed)) qputenv(kFolderVariable, QFile::encodeName(installed));
}

QStringList available_spelling_languages() {
    const QString folder = spelling_dictionary_folder();
    if (folder.isEmpty()) return {};
    QStringList languages;
    // completeBaseName drops just the last suffix, so "en-US.bdic" becomes "en-US".
    for (const QFileInfo& file : QDir(folder).entryInfoList(
             {QStringLiteral("*.bdic")}, QDir::Files | QDir::Readable, QDir::Name))
        languages << file.completeBaseName();
    return languages;
}

}  // namespace velnor::shell
