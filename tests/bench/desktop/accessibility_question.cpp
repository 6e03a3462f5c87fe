// Times the question that a start asks the desktop's accessibility bus, in a process of its own:
// the first one (which opens the connection to the session bus, as the program's start does)
// and those after it; prints one line per question: its number, milliseconds, the answer.
//   velnor_bench_accessibility_question [questions]
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "accessibility/desktop_accessibility.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int questions = argc > 1 ? std::atoi(argv[1]) : 20;
    for (int i = 0; i < questions; ++i) {
        const auto asked = std::chrono::steady_clock::now();
        const auto answer =
            velnor::shell::ask_desktop_accessibility(std::chrono::milliseconds(200));
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - asked;
        const char* said = !answer                                               ? "none"
                           : answer->is_enabled || answer->screen_reader_enabled ? "on"
                                                                                 : "off";
        std::printf("%d %.2f %s\n", i, took.count(), said);
    }
    return 0;
}
