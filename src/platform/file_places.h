#pragma once
// Where the save and open dialogs start: the folder last used for that kind of file, else the
// user's documents folder (created when missing), never the program's own hidden folders.
//
// The last folder of each kind is kept in the program's registry store (registry_store.h), key
// "\Software\Torgal\Folders", one value per kind ("Html", "Pdf", "Csv", "Report", "Import"), so
// it holds across bases and restarts. A remembered folder that no longer exists is skipped.

#include "data/dialogs.h"

#include <QString>

#include <optional>

namespace torgal {

enum class DocumentKind {
    Html,   // HTML pages of the sheet, cash report, waybills and catalogue
    Pdf,    // "Сохранить в PDF"
    Csv,    // "Сохранить в CSV"
    Report, // report files of the preview (.mrp, .crp, .wrp)
    Import, // the import's source tables
};

namespace places {

// The registry key and the value name of a kind.
inline const QString kFoldersKey = QStringLiteral("\\Software\\Torgal\\Folders");
QString valueName(DocumentKind kind);

// The user's documents folder (QStandardPaths::DocumentsLocation), created when missing.
QString documentsFolder();
// The folder a dialog for `kind` starts in.
QString startFolder(DocumentKind kind);
// Keeps the folder of `chosenPath` as the last one of `kind`. A store that cannot be written
// loses only this convenience: nothing is reported.
void remember(DocumentKind kind, const QString& chosenPath);

// The save dialog in the start folder of `kind` (with `suggestedName` filled in when given); the
// chosen file's folder is remembered. Nothing when cancelled.
std::optional<QString> askSaveFile(Dialogs& dialogs, DocumentKind kind, const QString& caption, const QString& filter,
                                   const QString& suggestedName = {});
// The open dialog likewise.
std::optional<QString> askOpenFile(Dialogs& dialogs, DocumentKind kind, const QString& caption, const QString& filter);

} // namespace places
} // namespace torgal
