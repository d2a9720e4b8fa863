/*
 * Keeps registries of PDF and HTML document kinds and dispatches the pdf and html commands to
 * them. Each RegisterPdfKind or RegisterHtmlKind construction appends a kind to a function-local
 * static vector, so registrations made during static initialisation of other files find the vector
 * already built. All registrations must happen before the commands run. pdfCommand picks a kind by
 * a selector option or by the source file's suffix, opens the document and prints it into a PDF
 * job. htmlCommand matches its second argument against each kind's option.
 */
#include "documents.h"

#include "print/ui/qt_printer.h"

#include <QFileInfo>

#include <vector>

namespace torgal::tool {

namespace {

std::vector<PdfKind>& pdfKinds() {
    static std::vector<PdfKind> kinds;
    return kinds;
}

std::vector<HtmlKind>& htmlKinds() {
    static std::vector<HtmlKind> kinds;
    return kinds;
}

// Advances i onto the value, so the caller's loop resumes after it; throws UsageError when the
// option is the last argument.
QString value(const QStringList& args, qsizetype& i) {
    if (i + 1 >= args.size())
        throw UsageError(QStringLiteral("После %1 нужно значение").arg(args[i]));
    return args[++i];
}

} // namespace

RegisterPdfKind::RegisterPdfKind(PdfKind kind) { pdfKinds().push_back(std::move(kind)); }
RegisterHtmlKind::RegisterHtmlKind(HtmlKind kind) { htmlKinds().push_back(std::move(kind)); }

QStringList documentUsage() {
    QStringList lines;
    for (const PdfKind& k : pdfKinds())
        lines << QStringLiteral("torgal-base pdf ") + k.usage;
    for (const HtmlKind& k : htmlKinds())
        lines << QStringLiteral("torgal-base html ") + k.usage;
    return lines;
}

void pdfCommand(const QStringList& args) {
    PdfRequest request;
    const PdfKind* kind = nullptr;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--mode") {
            bool ok = false;
            request.mode = value(args, i).toInt(&ok);
            // args[i] is now the value, since value() advanced i.
            if (!ok || request.mode < 0)
                throw UsageError(QStringLiteral("--mode: нужен номер вида документа, а не \"%1\"").arg(args[i]));
        } else if (a == u"--pages") {
            request.pages = PageSelection{true, value(args, i)};
        } else if (a.startsWith(u"--")) {
            // The loop doesn't stop at a match, so when two kinds share a selector the one
            // registered last is used.
            for (const PdfKind& k : pdfKinds())
                if (k.selector == a)
                    kind = &k;
            if (!kind)
                throw UsageError(QStringLiteral("Неизвестный параметр %1").arg(a));
        } else {
            positional << a;
        }
    }
    if (positional.size() != 2)
        throw UsageError(QStringLiteral("Нужны два файла: откуда и куда (PDF)"));
    request.source = positional[0];
    request.output = positional[1];
    if (!kind) {
        // For a source named report.abc the suffix is ".abc", compared case-insensitively with the
        // selectors that start with '.'; here too the last match wins.
        const QString suffix = u'.' + QFileInfo(request.source).suffix();
        for (const PdfKind& k : pdfKinds())
            if (k.selector.startsWith(u'.') && k.selector.compare(suffix, Qt::CaseInsensitive) == 0)
                kind = &k;
        if (!kind)
            throw UsageError(QStringLiteral("Неизвестный вид файла отчета: %1").arg(request.source));
    }

    const std::unique_ptr<ReportDocument> document = kind->open(request);
    const std::unique_ptr<PrintJob> job = beginPdfJob(request.output, QFileInfo(request.source).fileName());
    // A failure leaves no file: the job writes its PDF whole at the end or not at all.
    document->renderer().print(*job, request.pages);
}

void htmlCommand(const QStringList& args) {
    if (args.size() != 3)
        throw UsageError(QStringLiteral("Нужны каталог базы, вид страницы и файл HTML"));
    // The first kind whose option equals the second argument writes the page from the base
    // directory args[0] to the file args[2].
    for (const HtmlKind& k : htmlKinds())
        if (k.option == args[1]) {
            k.write(args[0], args[2]);
            return;
        }
    throw UsageError(QStringLiteral("Неизвестный вид страницы %1").arg(args[1]));
}

} // namespace torgal::tool
