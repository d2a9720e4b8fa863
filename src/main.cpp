#include "app/ui/entry.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

bool unset(const char* name) {
    const char* value = std::getenv(name);
    return !value || !*value;
}

} // namespace

int main(int argc, char** argv) {
    // Without a display Qt would only abort with its own English words.
    if (unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY")) {
        std::fputs("Нет графического дисплея (DISPLAY не задан): Торгаль — оконная программа и запускается "
                   "только на рабочем столе.\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    return torgal::runProgram(app);
}
