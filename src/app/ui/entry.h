#pragma once
// The program's entry sequence: font, title, configuration, first-run set-up, the choice of an
// information base, the wait window while the main window loads, the message loop, the teardown.

#include <functional>

class QApplication;

namespace torgal {

class Dialogs;
class TForm1;
class TfmStart;

// Seams for tests; the program passes none.
struct EntryHooks {
    Dialogs* dialogs = nullptr;                   // default: Qt message boxes
    std::function<bool(TfmStart&)> runChooser;    // default: exec(); true = OK
    std::function<void(TForm1&)> mainWindowShown; // called once the main window is shown
};

// Runs the program in `app` and returns the exit code.
int runProgram(QApplication& app, const EntryHooks& hooks = {});

} // namespace torgal
