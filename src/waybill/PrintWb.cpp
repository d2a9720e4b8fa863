#include "waybill/PrintWb.h"

#include "data/decimal.h"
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
    c.textOut(L + 8 * u, 2 * u, report_.sender);
    c.textOut(L + 8 * u, 3 * u, report_.addressee);
    c.textOut(PW - Rm - c.textWidth(report_.baseName), 2 * u, report_.baseName);

    setFont(t, 10, true);
    QString title = (report_.title + QLatin1Char(' ')).left(51);
    title = (title + report_.number).left(81);
    title = (title + QLatin1Char(' ')).left(82);
    title += wbtext::From + QLatin1Char(' ') + report_.date + QStringLiteral(", ") + report_.day;
    c.textOut(L + (PW - Rm - L - c.textWidth(title)) / 2, 4 * u, title);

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
        const int hx = i < 2 ? x + u : x + roundHalf(static_cast<long double>(w - c.textWidth(h)) / 2);
        c.textOut(hx, headingY, h);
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
            const QString text = report_.lines.cell(i, n);
            if (i < 2)
                c.textOut(x + u, y0 + 1, text);
            else
                c.textOut(x + w - u - c.textWidth(text), y0 + 1, text);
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
    c.textOut(L + 2 * u, y1 - u, wbtext::Total);
    c.textOut(X - u - c.textWidth(report_.total), y1 - u, report_.total);

    const int x2 = (PW - Rm - L) / 2 + 4 * u;
    y = y1 + u;
    c.textOut(L + 2 * u, y, wbtext::Director);
    c.textOut(L + 11 * u, y, report_.sender);
    c.textOut(x2, y, wbtext::Accountant);
    c.textOut(x2 + 15 * u, y, report_.sender);
    y += 2 * u;
    c.textOut(L + 2 * u, y, wbtext::Received);
    c.textOut(L + 11 * u, y, report_.addressee);
    c.textOut(x2, y, wbtext::Released);
    c.textOut(x2 + 15 * u, y, report_.sender);
}

} // namespace torgal
