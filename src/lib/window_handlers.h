#pragma once

#include <QString>
#include <QStringList>

#include "app_window.h"

namespace velnor {

namespace shell {
class App;
}

// "main" is never closed, only hidden.
void on_main_window_event(shell::AppWindow* main, shell::WindowEvent& event);

// A second start brings "main" back, or opens the quick note for --quick-note and leaves "main"
// as it is; its other arguments and its working directory are not used.
void on_second_instance(shell::App& app, const QStringList& arguments,
                        const QString& working_directory);

// Show, restore and focus "main" when it exists; each step's failure is dropped.
void show_main_window(shell::App& app);

}  // namespace velnor
