/*
 * Keeps one unowned document pointer per report kind and passes preview and print calls to that
 * document's renderer. A document's report-file entries throw FileError unless its kind overrides
 * them.
 */
#include "print/dispatcher.h"

namespace torgal {

void ReportDocument::saveReport(const QString& path) {
    throw FileError(QStringLiteral("Этот документ не сохраняется в файл отчета: %1").arg(path));
}

void ReportDocument::openReport(const QString& path) {
    throw FileError(QStringLiteral("Этот документ не открывается из файла отчета: %1").arg(path));
}

void PrintDispatcher::setDocument(ReportKind kind, ReportDocument* document) {
    // at() throws std::out_of_range for a kind value of 9 or more instead of writing past the
    // array.
    documents_.at(static_cast<std::size_t>(kind)) = document;
}

bool PrintDispatcher::hasDocument(ReportKind kind) const {
    return documents_.at(static_cast<std::size_t>(kind)) != nullptr;
}

ReportDocument& PrintDispatcher::document(ReportKind kind) const {
    ReportDocument* d = documents_.at(static_cast<std::size_t>(kind));
    if (!d)
        throw Error(QStringLiteral("Документ вида %1 не подготовлен к печати").arg(static_cast<int>(kind)));
    return *d;
}

int PrintDispatcher::drawPreviewPage(ReportKind kind, const RenderTarget& target, int page) {
    return document(kind).renderer().previewPage(target, page);
}

void PrintDispatcher::printDocument(ReportKind kind, PrintJob& job, const PageSelection& selection) {
    ReportDocument& d = document(kind);
    const ReportKindInfo& info = reportKindInfo(kind);
    // Logged once the document has something to print: a selection of no existing page is no print.
    d.renderer().print(job, selection, [&] {
        if (info.journal && logger_)
            logger_(*info.journal);
    });
}

} // namespace torgal
