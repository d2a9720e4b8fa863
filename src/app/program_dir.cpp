/*
 * Prepares a program directory and records the first start. prepareProgramDir fills only a missing
 * or empty directory, with an empty base and a demo base in "demo" that it registers in the base
 * list. firstRunSetup keeps the stored program directory current and, only while the Run value is
 * absent, sets it and asks the desktop for a menu entry and a shortcut, returning their failures
 * as texts.
 */
#include "app/program_dir.h"

#include "data/base_tables.h"
#include "data/errors.h"

#include <QDir>
#include <QFileInfo>

namespace torgal {
namespace {

// Our own Error gives its text; any other exception falls back to what(), read as UTF-8.
QString errorText(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Error*>(&e))
        return own->text();
    return QString::fromUtf8(e.what());
}

} // namespace

// The stored form always ends in a slash: "/opt/torgal/./bin" becomes "/opt/torgal/bin/".
QString programDirValue(const QString& dir) {
    QString value = QDir::cleanPath(QDir(dir).absolutePath());
    if (!value.endsWith(u'/'))
        value += u'/';
    return value;
}

bool prepareProgramDir(const QString& dir, const QDate& today) {
    const QString path = QDir::cleanPath(QDir(dir).absolutePath());
    const QFileInfo info(path);
    // A file, or a directory holding anything (hidden entries included), returns false with
    // nothing written.
    if (info.exists() &&
        !(info.isDir() && QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)))
        return false;
    try {
        // The path must fit the base list's field before any directory or table is made.
        tables::checkBaseListEntry(path, tables::defaultBaseName(), path);
    } catch (const TableError& e) {
        throw TableError(e.text() + QStringLiteral("\nКаталог программы не подготовлен. Задайте другой каталог в "
                                                   "переменной окружения TORGAL_HOME."));
    }
    if (!QDir().mkpath(path))
        throw FileError(QStringLiteral("Не удалось создать каталог программы %1").arg(QDir::toNativeSeparators(path)));
    tables::createEmptyBase(path);
    const QString demo = QDir(path).filePath(QStringLiteral("demo"));
    tables::createDemoBase(demo, today);
    tables::registerBase(path, demoBaseName(), demo);
    return true;
}

FirstRunResult firstRunSetup(RegistryStore& registry, const QString& programDir, const QString& programFile,
                             DesktopIntegration& desktop) {
    FirstRunResult result;
    const QString dir = programDirValue(programDir);

    // Keeps the stored directory right when the program has been moved.
    if (!registry.hasValue(registry::kProgramKey, registry::kAppPath) ||
        registry.readString(registry::kProgramKey, registry::kAppPath) != dir) {
        registry.writeString(registry::kProgramKey, registry::kAppPath, dir);
        result.appPathWritten = true;
    }

    // Run already present means an earlier start did the desktop work, so it is done only once.
    if (registry.hasValue(registry::kProgramKey, registry::kRun))
        return result;
    registry.writeDword(registry::kProgramKey, registry::kRun, 1);
    result.firstRun = true;

    const QString file = QFileInfo(programFile).absoluteFilePath();
    // A desktop without a menu is no reason to stop the program.
    try {
        // A failure leaves menuEntryMade false and the error text in the result.
        desktop.addMenuEntry(file, dir);
        result.menuEntryMade = true;
    } catch (const std::exception& e) {
        result.menuEntryError = errorText(e);
    }
    // Nor is a desktop folder that cannot be written: `Run` is set, so this is not retried.
    try {
        result.shortcutPath = desktop.addDesktopShortcut(file);
    } catch (const std::exception& e) {
        result.shortcutError = errorText(e);
    }
    return result;
}

} // namespace torgal
