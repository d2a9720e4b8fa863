/*
 * Resolves and remembers the folder where the save and open dialogs start for each document kind.
 * askSaveFile and askOpenFile get the start folder from startFolder, which prefers the kind's
 * remembered folder and otherwise uses documentsFolder. They then show the dialog and, on a
 * non-empty choice, call remember, which writes the chosen file's folder back under the kind's
 * value name. Each call opens its own RegistryStore, so nothing is held between calls.
 */
#include "platform/file_places.h"

#include "data/errors.h"
#include "data/registry_store.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace torgal::places {

QString valueName(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::Html:
        return QStringLiteral("Html");
    case DocumentKind::Pdf:
        return QStringLiteral("Pdf");
    case DocumentKind::Csv:
        return QStringLiteral("Csv");
    case DocumentKind::Report:
        return QStringLiteral("Report");
    case DocumentKind::Import:
        return QStringLiteral("Import");
    }
    // Reached only for an integer cast to DocumentKind that matches none of the enumerators.
    return QStringLiteral("Other");
}

QString documentsFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    QDir().mkpath(dir); // a folder that cannot be made leaves the dialog to show the nearest one
    return dir;
}

QString startFolder(DocumentKind kind) {
    // An empty stored text and a path that is no longer a directory both fall back to the
    // documents folder.
    const QString last = RegistryStore().readString(kFoldersKey, valueName(kind));
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return documentsFolder();
}

void remember(DocumentKind kind, const QString& chosenPath) {
    // The folder is kept, not the file: choosing F/report.pdf stores F.
    const QString folder = QFileInfo(chosenPath).absolutePath();
    try {
        RegistryStore().writeString(kFoldersKey, valueName(kind), folder);
    } catch (const Error&) {
        // the next dialog starts in the documents folder again
    }
}

std::optional<QString> askSaveFile(Dialogs& dialogs, DocumentKind kind, const QString& caption, const QString& filter,
                                   const QString& suggestedName) {
    const QString start = startFolder(kind);
    // With a suggested name, the dialog gets the start folder joined with it, so start F and name
    // n pre-fill F/n; without one, it opens on the folder itself.
    const std::optional<QString> chosen =
        dialogs.saveFile(caption, suggestedName.isEmpty() ? start : QDir(start).filePath(suggestedName), filter);
    // An empty path is not remembered, but it is still returned to the caller unchanged.
    if (chosen && !chosen->isEmpty())
        remember(kind, *chosen);
    return chosen;
}

std::optional<QString> askOpenFile(Dialogs& dialogs, DocumentKind kind, const QString& caption, const QString& filter) {
    const std::optional<QString> chosen = dialogs.openFile(caption, startFolder(kind), filter);
    if (chosen && !chosen->isEmpty())
        remember(kind, *chosen);
    return chosen;
}

} // namespace torgal::places
