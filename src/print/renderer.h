#pragma once
// What every renderer offers the dispatchers: a pagination pass and the drawing of one page on a
// target that is either the preview image or the printer, following one page model.

#include "print/canvas.h"
#include "print/print_params.h"
#include "print/printer.h"

#include <functional>

namespace torgal {

// Where a page is drawn, in the page model's logical units (printer device pixels).
struct RenderTarget {
    Canvas& canvas;
    int pageWidth = kFallbackPage.width;
    int pageHeight = kFallbackPage.height;
    bool preview = false;
    // The printer's vertical resolution R in dpi; 0 when the printer cannot be queried, and the
    // renderer then uses the fallback units of its layout. On paper: the printer canvas's ppi.
    int resolution = 0;
    // k: on the preview every point size is multiplied by it and rounded; 1 on paper.
    double fontScale = 1.0;
    // On paper: the running job, whose processEvents() runs between printed rows.
    PrintJob* job = nullptr;

    // A point size as this target draws it: Round(points × k) on the preview, as is on paper.
    int points(int pt) const;
    // Lets window messages run when printing (nothing on the preview). Throws PrintError.
    void yield() const {
        if (job)
            job->processEvents();
    }
};

// A preview target for an image canvas: k = R ÷ the canvas's pixels per inch, or 3.125 when the
// printer cannot be queried (`printer` empty).
RenderTarget previewTarget(Canvas& canvas, const std::optional<PageGeometry>& printer);
// A paper target for a running job: page and resolution from the job.
RenderTarget printTarget(PrintJob& job);

class Renderer {
public:
    virtual ~Renderer() = default;
    // The pagination pass over the whole document; returns the page count (0 for a document
    // without pages, like price tags without marks).
    virtual int paginate(const RenderTarget& target) = 0;
    // Draws page `page` (1-based) after paginate() on the same target.
    virtual void drawPage(const RenderTarget& target, int page) = 0;

    // Preview entry: paginates, draws page `page` when it exists, and returns the page count.
    virtual int previewPage(const RenderTarget& target, int page);
    // Print entry: paginates, then prints every page the selection keeps, in ascending order, a
    // new sheet before each page but the first printed, and ends the job. `started` runs once the
    // document is known to print something, before its first page (the journal's entry). A
    // selection that keeps none of the document's pages aborts the job and throws NoPagesError.
    // Throws PrintError; the caller shows printFailedText().
    virtual void print(PrintJob& job, const PageSelection& selection, const std::function<void()>& started = {});
};

} // namespace torgal
