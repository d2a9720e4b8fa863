#pragma once
// What the printing house's window tests share: a document of a given number of pages whose
// renderer records what it was asked to draw, a printer whose jobs stay with the test, and
// dialogs that also keep the presets and filters of the file dialogs.

#include "print/dispatcher.h"
#include "support/recording_canvas.h"
#include "support/scripted_dialogs.h"

#include <QFile>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace torgal::test {

// A renderer of `pages` pages that writes "Страница n" (and the stamp, when set) and a frame on
// each.
class PagesRenderer : public Renderer {
public:
    int pages = 1;
    QString stamp;
    struct Draw {
        int page;
        bool preview;
        int resolution;
        double fontScale;
        int pageWidth;
        int pageHeight;
    };
    std::vector<Draw> draws;
    std::function<void(int page)> onPrintedPage; // runs while a page prints, between its rows

    int paginate(const RenderTarget&) override { return pages; }
    void drawPage(const RenderTarget& t, int page) override {
        draws.push_back({page, t.preview, t.resolution, t.fontScale, t.pageWidth, t.pageHeight});
        t.canvas.setFont(FontSpec{QStringLiteral("Arial"), t.points(14), false, false, false, 0});
        t.canvas.setPen(0);
        t.canvas.rectangle(t.pageWidth / 10, t.pageHeight / 10, t.pageWidth * 9 / 10, t.pageHeight * 9 / 10);
        t.canvas.textOut(t.pageWidth / 5, t.pageHeight / 5, QStringLiteral("Страница %1").arg(page));
        if (!stamp.isEmpty())
            t.canvas.textOut(t.pageWidth / 5, t.pageHeight / 3, stamp);
        if (!t.preview) {
            t.yield();
            if (onPrintedPage)
                onPrintedPage(page);
            t.yield();
        }
    }
};

class PagesDocument : public ReportDocument {
public:
    PagesRenderer pages;
    int snapshots = 0;
    QStringList saved, opened;
    int pagesInFile = 0;                  // what a report file switches the document to
    std::optional<ReportKind> kindInFile; // the kind an opened file is shown as
    bool refuseFile = false;              // openReport() throws as for a damaged file

    Renderer& renderer() override { return pages; }
    void takeSnapshot() override { ++snapshots; }
    void saveReport(const QString& path) override { saved << path; }
    void openReport(const QString& path) override {
        if (refuseFile)
            throw FileError(QStringLiteral("Файл отчета поврежден: %1").arg(path));
        opened << path;
        if (pagesInFile > 0)
            pages.pages = pagesInFile;
    }
    std::optional<ReportKind> openedKind() const override { return kindInFile; }
};

// A print job that forwards to a recording job the test keeps.
class KeptJob : public PrintJob {
public:
    explicit KeptJob(RecordingPrintJob& job) : job_(job) {}
    Canvas& canvas() override { return job_.canvas(); }
    PageGeometry page() const override { return job_.page(); }
    void newPage() override { job_.newPage(); }
    void end() override { job_.end(); }
    void abort() override { job_.abort(); }
    bool printing() const override { return job_.printing(); }
    void processEvents() override { job_.processEvents(); }

private:
    RecordingPrintJob& job_;
};

// A printer for the house: installed or not, queryable or not; its jobs (printer and PDF) stay
// here after the house has ended them. A PDF job also leaves an empty file at its path.
class KeptPrinter : public PrinterAccess {
public:
    bool isInstalled = true;
    std::optional<PageGeometry> geometry = PageGeometry{4800, 6600, 600};
    bool failToBegin = false;
    std::vector<std::unique_ptr<RecordingPrintJob>> jobs;
    QStringList titles, pdfPaths;

    bool installed() const override { return isInstalled; }
    std::optional<PageGeometry> query() override { return geometry; }
    std::unique_ptr<PrintJob> begin(const QString& title) override {
        if (failToBegin)
            throw PrintError(QStringLiteral("принтер не отвечает"));
        titles << title;
        jobs.push_back(std::make_unique<RecordingPrintJob>(geometry.value_or(kFallbackPage)));
        return std::make_unique<KeptJob>(*jobs.back());
    }
    std::unique_ptr<PrintJob> beginPdf(const QString& path, const QString& title) override {
        titles << title;
        pdfPaths << path;
        jobs.push_back(std::make_unique<RecordingPrintJob>(kFallbackPage));
        return std::make_unique<KeptJob>(*jobs.back());
    }
};

// Scripted dialogs that also keep what the file dialogs were opened with.
class FileDialogs : public Dialogs {
public:
    ScriptedDialogs script;
    struct FileAsk {
        QString caption, preset, filter;
    };
    QList<FileAsk> asked;

    Answer message(MsgKind kind, const QString& text, MsgButtons buttons) override {
        return script.message(kind, text, buttons);
    }
    void showMessage(const QString& text) override { script.showMessage(text); }
    QString inputBox(const QString& c, const QString& p, const QString& preset) override {
        return script.inputBox(c, p, preset);
    }
    std::optional<QString> secretInputBox(const QString& c, const QString& p) override {
        return script.secretInputBox(c, p);
    }
    std::optional<QString> openFile(const QString& caption, const QString& dir, const QString& filter) override {
        asked << FileAsk{caption, dir, filter};
        return script.openFile(caption, dir, filter);
    }
    std::optional<QString> saveFile(const QString& caption, const QString& dir, const QString& filter) override {
        asked << FileAsk{caption, dir, filter};
        return script.saveFile(caption, dir, filter);
    }
    std::optional<WinColor> chooseColor(WinColor initial) override { return script.chooseColor(initial); }
    std::optional<FontSpec> chooseFont(const FontSpec& initial) override { return script.chooseFont(initial); }
};

} // namespace torgal::test
