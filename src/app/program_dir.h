#pragma once
// The program directory as the registry store keeps it, and the one-time set-up of a machine:
// the menu entry and the desktop shortcut made on the first start.

#include "app/desktop_integration.h"
#include "data/registry_store.h"

#include <QDate>
#include <QString>

namespace torgal {

// The form `AppPath` keeps a directory in: absolute, cleaned, with one trailing "/" (as the
// directory part of a file's path).
QString programDirValue(const QString& dir);

// The name the demo base is registered under.
inline QString demoBaseName() { return QStringLiteral("Демонстрационная база"); }

// Makes a missing program directory ready for the first start, so that the menu entry, a
// terminal and the run command all find the same bases: when `dir` does not exist or is empty,
// it becomes an empty information base ("Информационная база #1") and gets the demo base in
// "demo/" under it, registered as "Демонстрационная база" with its figures dated `today`.
// A directory with anything in it is left alone. Returns true when the directory was prepared.
// Before anything is written the path is checked against the base list's field: a path the
// list would cut or garble is refused with a TableError, and so is any failure to write.
bool prepareProgramDir(const QString& dir, const QDate& today);

struct FirstRunResult {
    bool appPathWritten = false; // `AppPath` was missing or named another directory
    bool firstRun = false;       // `Run` was missing: it is written now and the desktop steps ran
    bool menuEntryMade = false;
    QString menuEntryError; // why the menu entry was not made (the step's errors are ignored)
    QString shortcutPath;   // the desktop shortcut made, empty when none
    QString shortcutError;  // why writing the shortcut failed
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
