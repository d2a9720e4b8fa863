#pragma once
// The program directory as the registry store keeps it, and the one-time set-up of a machine:
// the menu entry and the desktop shortcut made on the first start.

#include "app/desktop_integration.h"
#include "data/registry_store.h"

#include <QString>

namespace torgal {

namespace registry {
// The program's key and its two values.
inline const QString kProgramKey = QStringLiteral("\\Software\\Torgal");
// The program directory, with a trailing "/".
inline const QString kAppPath = QStringLiteral("AppPath");
// DWORD 1, present once the first-run set-up has been done.
inline const QString kRun = QStringLiteral("Run");
} // namespace registry

// The form `AppPath` keeps a directory in: absolute, cleaned, with one trailing "/" (as the
// directory part of a file's path).
QString programDirValue(const QString& dir);

// The program directory: the stored `AppPath`; when there is none, `actualDir` is stored first.
// Throws FileError when the store cannot be written.
QString readProgramDir(RegistryStore& registry, const QString& actualDir);

struct FirstRunResult {
    bool appPathWritten = false; // `AppPath` was missing or named another directory
    bool firstRun = false;       // `Run` was missing: it is written now and the desktop steps ran
    bool menuEntryMade = false;
    QString menuEntryError;      // why the menu entry was not made (the step's errors are ignored)
    QString shortcutPath;        // the desktop shortcut made, empty when none
    QString shortcutError;       // why writing the shortcut failed
};

// The start-up set-up of the machine, in this order:
// 1. `AppPath` := programDir when it is missing or differs (exact text comparison);
// 2. when `Run` is missing: `Run` := 1, then the menu entry (any error ignored), then the
//    desktop shortcut (skipped when the user has no desktop folder).
// A start with `Run` present writes nothing except a changed `AppPath`. Registry writes throw
// FileError; the desktop steps never throw.
FirstRunResult firstRunSetup(RegistryStore& registry, const QString& programDir, const QString& programFile,
                             DesktopIntegration& desktop);

} // namespace torgal
