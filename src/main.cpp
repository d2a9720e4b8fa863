#include "app/ui/entry.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return torgal::runProgram(app);
}
