#include "waybill/PrintWb.h"

#include "data/decimal.h"
#include "print/text_fit.h"
#include "waybill/waybill.h"
#include "waybill/waybill_report.h"

namespace torgal {

namespace {

constexpr int kFallbackUnit = 38; // u on a preview whose printer cannot be queried
constexpr WinColor kBlack = 0x000000;
constexpr WinColor kWhite = 0xFFFFFF;

int roundHalf(long double v) { return static_cast<int>(fmt::roundHalfEven(v)); }

} // namespace

WaybillRenderer::WaybillRenderer(const WaybillReport& report, std::function<PrintParams()> params)
    : report_(report), params_(std::move(params)) {}

void WaybillRenderer::setFont(const RenderTarget& t, int points, bool bold) const {
    FontSpec f;
    f.face = QStringLiteral("Arial Cyr");
    f.points = t.points(points);
    f.bold = bold;
    f.color = kBlack;
    t.canvas.setFont(f);
}

// A cell border one unit wide, covering the pixels left .. right and top .. bottom.
void WaybillRenderer::frame(const RenderTarget& t, int left, int top, int right, int bottom) const {
    t.canvas.rectangle(left, top, right + 1, bottom + 1);
}

int WaybillRenderer::paginate(const RenderTarget& t) {
    const PrintParams params = params_ ? params_() : PrintParams{};
    u_ = t.resolution > 0 ? roundHalf(static_cast<long double>(t.resolution) * 9 / 72) : kFallbackUnit;
    left_ = params.leftCoefficient() * u_;
    right_ = params.rightCoefficient() * u_;

    std::array<int, 5> w{};
    long long sum = 0;
    for (int i = 0; i < 5; ++i) {
        w[std::size_t(i)] = std::max(0, report_.lines.colWidth(i));
        sum += w[std::size_t(i)];
    }
    if (sum == 0) { // a grid without widths: the window's proportions
        for (int i = 0; i < 5; ++i)
            w[std::size_t(i)] = kWaybillColumnWidths[std::size_t(i)];
        sum = 0;
        for (int i = 0; i < 5; ++i)
            sum += w[std::size_t(i)];
    }
    const long double room = t.pageWidth - left_ - right_;
    for (int i = 0; i < 5; ++i)
        widths_[std::size_t(i)] = roundHalf(static_cast<long double>(w[std::size_t(i)]) * room / sum);

    starts_ = {1};
    const int rows = report_.lineCount();
    int y = 8 * u_;
    for (int n = 1; n <= rows; ++n) {
        y += u_;
        if (n != rows && t.pageHeight - y < 6 * u_) {
            starts_.append(n + 1);
            y = 8 * u_;
        }
    }
    return int(starts_.size());
}

void WaybillRenderer::drawPage(const RenderTarget& t, int page) {
    if (page < 1 || page > starts_.size())
        return;
    Canvas& c = t.canvas;
    const int u = u_, L = left_, Rm = right_, PW = t.pageWidth;
    const int rows = report_.lineCount();
    const bool lastPage = page == starts_.size();
    const int first = starts_[page - 1];
    const int last = lastPage ? rows : starts_[page] - 1;

    if (t.preview) {
        c.setPen(kWhite);
        c.setBrush(kWhite, BrushStyle::Solid);
        c.rectangle(0, 0, PW, t.pageHeight);
    }
    c.setPen(kBlack);
    c.setBrush(kWhite, BrushStyle::Clear);

    setFont(t, 8, false);
    c.textOut(PW / 2, u, QStringLiteral("- %1 -").arg(page));

    setFont(t, 8, true);
    c.textOut(L + 2 * u, 2 * u, wbtext::Sender);
    c.textOut(L + 2 * u, 3 * u, wbtext::Addressee);
    // The parties start 8u from the margin, or a blank after the wider caption when the font's
    // captions need more room than that.
    const int captions =
        std::max(c.textWidth(wbtext::Sender + QLatin1Char(' ')), c.textWidth(wbtext::Addressee + QLatin1Char(' ')));
    const int partyX = std::max(L + 8 * u, L + 2 * u + captions);
    // The sender shares its line with the base name at the right margin: when both cannot be
    // whole, each keeps at least half the line.
    const int line = PW - Rm - partyX;
    const int gap = u;
    const int baseRoom = std::max((line - gap) / 2, line - gap - c.textWidth(report_.sender));
    const FittedText base = fitTextOut(c, PW - Rm - baseRoom, 2 * u, baseRoom, report_.baseName, TextAlign::Right);
    const int senderRoom = line - (report_.baseName.isEmpty() ? 0 : gap + base.width);
    fitTextOut(c, partyX, 2 * u, senderRoom, report_.sender);
    fitTextOut(c, partyX, 3 * u, line, report_.addressee);

    setFont(t, 10, true);
    QString title = (report_.title + QLatin1Char(' ')).left(51);
    title = (title + report_.number).left(81);
    title = (title + QLatin1Char(' ')).left(82);
    title += wbtext::From + QLatin1Char(' ') + report_.date + QStringLiteral(", ") + report_.day;
    fitTextOut(c, L, 4 * u, PW - Rm - L, title, TextAlign::Center);

    static const std::array<QString, 5> headings = {QStringLiteral("№ п/п"), QStringLiteral("Наименование"),
                                                    QStringLiteral("Количество"), QStringLiteral("Цена"),
                                                    QStringLiteral("Сумма")};
    const int headingY = 6 * u + (2 * u - u) / 2;
    int x = L;
    for (int i = 0; i < 5; ++i) {
        const int w = widths_[std::size_t(i)];
        setFont(t, 8, false);
        frame(t, x, 6 * u, x + w, 8 * u);
        setFont(t, 8, true);
        const QString& h = headings[std::size_t(i)];
        if (i < 2) {
            fitTextOut(c, x + u, headingY, w - u - 2, h);
        } else {
            // Centred as x + Round((w − its width) ÷ 2), at the width it fits the cell with.
            const FontSpec font = c.font();
            const FittedText fitted = fitText(c, h, font, w - 4);
            drawFitted(c, fitted, x + roundHalf(static_cast<long double>(w - fitted.width) / 2), headingY,
                       fitted.width);
            c.setFont(font);
        }
        x += w;
    }
    const int X = x; // the table's right edge

    setFont(t, 8, false);
    int y = 8 * u;
    for (int n = first; n <= last; ++n) {
        const int y0 = y;
        x = L;
        for (int i = 0; i < 5; ++i) {
            const int w = widths_[std::size_t(i)];
            frame(t, x, y0, x + w, y0 + u);
            // Every text keeps one unit from both lines of its cell.
            // Names are cut when they must be; numbers are printed whole, smaller as far as needed.
            if (i < 2)
                fitTextOut(c, x + u, y0 + 1, w - 2 * u, report_.lines.cell(i, n));
            else
                fitWholeOut(c, x + u, y0 + 1, w - 2 * u, report_.lines.cell(i, n));
            x += w;
        }
        t.yield();
        y = y0 + u;
    }
    if (!lastPage)
        return;

    const int y0 = y, y1 = y + (3 * u) / 2;
    frame(t, L, y0, X, y1);
    setFont(t, 8, true);
    const FittedText total = fitTextOut(c, L + 2 * u, y1 - u, X - L - 3 * u, wbtext::Total);
    const int totalLeft = L + 2 * u + total.width + u;
    fitWholeOut(c, totalLeft, y1 - u, X - u - totalLeft, report_.total);

    // Signatures: each name keeps to its half of the line, the right ones to the margin.
    const int x2 = (PW - Rm - L) / 2 + 4 * u;
    const int leftRoom = x2 - u - (L + 11 * u);
    const int rightRoom = PW - Rm - (x2 + 15 * u);
    y = y1 + u;
    c.textOut(L + 2 * u, y, wbtext::Director);
    fitTextOut(c, L + 11 * u, y, leftRoom, report_.sender);
    c.textOut(x2, y, wbtext::Accountant);
    fitTextOut(c, x2 + 15 * u, y, rightRoom, report_.sender);
    y += 2 * u;
    c.textOut(L + 2 * u, y, wbtext::Received);
    fitTextOut(c, L + 11 * u, y, leftRoom, report_.addressee);
    c.textOut(x2, y, wbtext::Released);
    fitTextOut(c, x2 + 15 * u, y, rightRoom, report_.sender);
}

} // namespace torgal
