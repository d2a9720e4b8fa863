// Where the file dialogs start: the documents folder (made when missing) until a folder has been
// used for that kind of file, then that folder, kept per kind in the registry store.

#include "platform/file_places.h"

#include "data/registry_store.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::test;

namespace {

// Members are initialised in declaration order, so `documents` reads HOME after `home` has been
// constructed.
struct FilePlaces : ::testing::Test {
    TempHome home;
    ScriptedDialogs dialogs;
    QString documents = QDir(qEnvironmentVariable("HOME")).filePath("Documents");
};

} // namespace

TEST_F(FilePlaces, StartsInTheDocumentsFolderAndMakesIt) {
    // The folder must be absent at first, so the isDir check afterwards shows that startFolder
    // created it.
    ASSERT_FALSE(QFileInfo::exists(documents));
    for (DocumentKind kind :
         {DocumentKind::Html, DocumentKind::Pdf, DocumentKind::Csv, DocumentKind::Report, DocumentKind::Import})
        EXPECT_EQ(places::startFolder(kind), documents) << places::valueName(kind).toStdString();
    EXPECT_TRUE(QFileInfo(documents).isDir());
    // The start folder must not lie under home's xdg-data path.
    EXPECT_FALSE(places::startFolder(DocumentKind::Html).startsWith(home.path() + "/xdg-data"));
}

TEST_F(FilePlaces, EachKindRemembersItsOwnFolderAcrossStores) {
    const QString html = home.file("Выгрузки/html"), pdf = home.file("pdf");
    QDir().mkpath(html);
    QDir().mkpath(pdf);

    // Queues the answer for the next file dialog; std::nullopt below stands for a cancelled
    // dialog.
    dialogs.file(html + "/касса.html");
    ASSERT_EQ(places::askSaveFile(dialogs, DocumentKind::Html, "Сохранить в HTML", "*.html"), html + "/касса.html");
    dialogs.file(pdf + "/лист.pdf");
    places::askSaveFile(dialogs, DocumentKind::Pdf, "Сохранить в PDF", "*.pdf", "13_12_26.pdf");
    dialogs.file(std::nullopt); // cancelled: nothing remembered
    places::askOpenFile(dialogs, DocumentKind::Import, "Базы для импорта", "*.dbf");

    // Each dialog starts where nothing has been remembered yet, so all three start in documents.
    // The Pdf dialog gets its suggested name added to the folder.
    EXPECT_EQ(dialogs.fileStarts(), (QStringList{documents, documents + "/13_12_26.pdf", documents}));
    EXPECT_EQ(places::startFolder(DocumentKind::Html), html);
    EXPECT_EQ(places::startFolder(DocumentKind::Pdf), pdf);
    EXPECT_EQ(places::startFolder(DocumentKind::Import), documents);
    // The folder is written under kFoldersKey, using the kind's name, so a new RegistryStore reads
    // it back.
    EXPECT_EQ(RegistryStore().readString(places::kFoldersKey, "Html"), html) << "kept for the next start";

    // After clear, only new starts are recorded. Even a cancelled Pdf dialog starts in the pdf
    // folder remembered earlier, with its new suggested name.
    dialogs.clear();
    dialogs.file(std::nullopt);
    places::askSaveFile(dialogs, DocumentKind::Pdf, "Сохранить в PDF", "*.pdf", "14_12_26.pdf");
    EXPECT_EQ(dialogs.fileStarts(), QStringList{pdf + "/14_12_26.pdf"});
}

TEST_F(FilePlaces, FolderThatWasRemovedFallsBackToDocuments) {
    const QString gone = home.file("флешка");
    QDir().mkpath(gone);
    // remember takes a file path and keeps the folder that holds it.
    places::remember(DocumentKind::Csv, gone + "/лист.csv");
    ASSERT_EQ(places::startFolder(DocumentKind::Csv), gone);
    // Once the remembered folder no longer exists, startFolder goes back to documents.
    QDir(gone).removeRecursively();
    EXPECT_EQ(places::startFolder(DocumentKind::Csv), documents);
}
