/*
 * Builds preview and paper targets and drives both entries of a Renderer. Each entry paginates on
 * its target first, then draws one page for the preview or every selected page into a print job,
 * which it ends.
 */
#include "print/renderer.h"

#include "data/decimal.h"

namespace torgal {

int RenderTarget::points(int pt) const {
    // Rounds half to even: with k = 3.125, 10 pt gives 31.25 → 31 and 12 pt gives 37.5 → 38.
    return preview ? static_cast<int>(fmt::roundHalfEven(static_cast<long double>(pt) * fontScale)) : pt;
}

RenderTarget previewTarget(Canvas& canvas, const std::optional<PageGeometry>& printer) {
    RenderTarget t{canvas};
    t.preview = true;
    if (printer) {
        t.pageWidth = printer->width;
        t.pageHeight = printer->height;
        t.resolution = printer->resolution;
        const int screen = canvas.pixelsPerInch();
        // A 300 dpi printer on a 96 ppi canvas gives 300 ÷ 96 = 3.125, the same k as the fallback.
        t.fontScale = screen > 0 ? static_cast<double>(printer->resolution) / screen : kFallbackFontScale;
    } else {
        t.resolution = 0;
        t.fontScale = kFallbackFontScale;
    }
    return t;
}

RenderTarget printTarget(PrintJob& job) {
    RenderTarget t{job.canvas()};
    const PageGeometry page = job.page();
    t.pageWidth = page.width;
    t.pageHeight = page.height;
    t.preview = false;
    t.resolution = job.canvas().pixelsPerInch();
    t.fontScale = 1.0;
    t.job = &job;
    return t;
}

int Renderer::previewPage(const RenderTarget& target, int page) {
    const int count = paginate(target);
    if (page >= 1 && page <= count)
        drawPage(target, page);
    return count;
}

void Renderer::print(PrintJob& job, const PageSelection& selection, const std::function<void()>& started) {
    const RenderTarget target = printTarget(job);
    const int count = paginate(target);
    if (selection.active()) {
        bool any = false;
        for (int page = 1; page <= count && !any; ++page)
            any = selection.selects(page);
        if (!any) {
            // The job is aborted before throwing, so the job the caller began is dropped and
            // started never runs.
            job.abort();
            throw NoPagesError();
        }
    }
    if (started)
        started();
    bool printed = false;
    // With an inactive selection and no pages, started still runs and the job is ended with
    // nothing drawn.
    for (int page = 1; page <= count; ++page) {
        if (!selection.selects(page))
            continue;
        if (printed)
            job.newPage();
        // A job may give each sheet its own canvas: draw on the one of the sheet just started.
        drawPage(printed ? printTarget(job) : target, page);
        printed = true;
        job.processEvents();
    }
    job.end();
}

} // namespace torgal
