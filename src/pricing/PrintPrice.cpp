#include "pricing/PrintPrice.h"

#include "catalogue/catalogue_table.h"
#include "data/decimal.h"
#include "data/errors.h"
#include "data/locations.h"
#include "data/string_grid.h"
#include "print/ean_bars.h"
#include "print/text_fit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace torgal::pricing {

namespace {

namespace key = settings::options;
namespace fonts = settings::fonts;

// Catalogue columns the tags use.
constexpr int kMarkColumn = 2;
constexpr int kFirstTagColumn = 3; // price
constexpr int kTagColumns = 7;     // price … DopPrice
enum TagText { Price, Naim1, Naim2, Kol, Emc, MadeIn, DopPrice, Barcode };

constexpr int kFallbackResolution = 300;

int roundUnits(long double value) { return static_cast<int>(fmt::roundHalfEven(value)); }

bool readCount(const IniFile& ini, const settings::TextKey& k, int& out) {
    qint64 v = 0;
    if (!fmt::tryToInteger(settings::read(ini, k), v) || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

std::optional<TagLayout> findLayout(const QString& text) {
    for (const TagLayout& l : kLayouts)
        if (text == QStringView(l.text))
            return l;
    return std::nullopt;
}

std::optional<TagStyle> parseStyle(const QString& text) {
    if (text == QLatin1String("[]"))
        return TagStyle{false, false};
    if (text == QLatin1String("[fsBold]"))
        return TagStyle{true, false};
    if (text == QLatin1String("[fsItalic]"))
        return TagStyle{false, true};
    if (text == QLatin1String("[fsBold,fsItalic]"))
        return TagStyle{true, true};
    return std::nullopt;
}

std::optional<QString> styleText(const FontSpec& font) {
    if (font.underline)
        return std::nullopt;
    if (font.bold)
        return QString::fromLatin1(font.italic ? "[fsBold,fsItalic]" : "[fsBold]");
    return QString::fromLatin1(font.italic ? "[fsItalic]" : "[]");
}

TagSettings loadTagSettings(const Locations& locations) {
    TagSettings s;
    const IniFile ini = settings::fileFor(locations, settings::IniScope::Program);
    s.fileExists = ini.exists();
    if (!s.fileExists)
        return s;
    s.ip = settings::read(ini, key::IP);
    s.svid = settings::read(ini, key::Svid);
    s.addPrice = settings::read(ini, key::AddPrice);
    s.barcode = settings::read(ini, key::Barcode);
    int across = 0, down = 0, xl = 0, xw = 0;
    // A layout of no tags across or down would divide by zero: it counts as unreadable, like a
    // text that is no number.
    if (readCount(ini, key::Quan1, across) && readCount(ini, key::Quan2, down) && readCount(ini, key::XL, xl) &&
        readCount(ini, key::XW, xw) && across > 0 && down > 0) {
        s.across = across;
        s.down = down;
        s.xl = xl;
        s.xw = xw;
    }
    s.background = settings::read(ini, fonts::BackColor);
    for (Element e : fonts::Elements) {
        StoredFont& f = s.fonts[static_cast<std::size_t>(e)];
        f.color = settings::read(ini, fonts::colorKey(e));
        f.size = settings::read(ini, fonts::sizeKey(e));
        f.face = settings::read(ini, fonts::nameKey(e));
        // A missing style key leaves the style the layout sets before the element (names and
        // prices bold), like a key of no known form: "[]" is what a seller stores, not a default.
        const settings::TextKey style = fonts::styleKey(e);
        if (settings::has(ini, style.name))
            f.style = parseStyle(settings::read(ini, style));
    }
    return s;
}

TagGeometry tagGeometry(const TagSettings& s, int pageWidth, int pageHeight, int resolution) {
    TagGeometry g;
    const long double r = resolution > 0 ? resolution : kFallbackResolution;
    g.across = s.across;
    g.down = s.down;
    g.u = r / 100;
    g.mx = g.u * s.xl * 10;
    g.my = g.u * s.xw * 10;
    g.tw = roundUnits((pageWidth - 2 * g.mx) / s.across);
    g.th = roundUnits((pageHeight - 2 * g.my) / s.down);
    const long double usable = pageHeight - 2 * g.my;
    g.v = usable > 0 ? g.u * 4 * g.th / usable : g.u;
    g.p = g.units(6);
    return g;
}

int TagGeometry::units(long double n) const { return roundUnits(n * v); }

TagBox TagGeometry::box(int k) const {
    const int c = k % across;
    const int r = k / across;
    return {roundUnits(mx + static_cast<long double>(c) * tw), roundUnits(my + static_cast<long double>(r) * th),
            roundUnits(mx + static_cast<long double>(c + 1) * tw),
            roundUnits(my + static_cast<long double>(r + 1) * th)};
}

QString priceText(const QString& price) {
    const qsizetype comma = price.indexOf(u',');
    // Without a comma the rubles are empty and the kopecks are the first two characters.
    const QString rubles = comma < 0 ? QString() : price.left(comma);
    const QString kopecks = price.mid(comma + 1, 2);
    return rubles + QStringLiteral("р. ") + kopecks + QStringLiteral("к.");
}

// ---------------------------------------------------------------- tag list

void TagList::build(const StringGrid& catalogue) {
    std::vector<Run> runs;
    qint64 count = 0;
    for (int row = 1; row < catalogue.rowCount(); ++row) {
        const QString mark = catalogue.cell(kMarkColumn, row);
        if (mark.isEmpty() || mark == QLatin1String("0"))
            continue;
        const qint64 copies = fmt::toInteger(mark); // throws ConversionError
        if (copies <= 0)
            continue;
        QStringList texts;
        texts.reserve(kTagColumns);
        for (int c = 0; c < kTagColumns; ++c)
            texts << catalogue.cell(kFirstTagColumn + c, row);
        texts << (catcol::Barcode < catalogue.colCount() ? catalogue.cell(catcol::Barcode, row) : QString());
        runs.push_back({count, std::move(texts)});
        if (copies > LLONG_MAX / 2 - count)
            throw ConversionError(QStringLiteral("Слишком много ценников: метка ") + mark);
        count += copies;
    }
    runs_ = std::move(runs);
    count_ = count;
}

const QStringList& TagList::tag(qint64 index) const {
    auto it =
        std::upper_bound(runs_.begin(), runs_.end(), index, [](qint64 i, const Run& run) { return i < run.first; });
    return std::prev(it)->texts;
}

// ---------------------------------------------------------------- renderer

PriceTagRenderer::PriceTagRenderer(const Locations& locations, GridSource catalogue, DateSource date)
    : locations_(locations), catalogue_(std::move(catalogue)), date_(std::move(date)) {}

int PriceTagRenderer::paginate(const RenderTarget&) {
    settings_ = loadTagSettings(locations_);
    if (stale_) {
        TagList tags;
        if (const StringGrid* grid = catalogue_ ? catalogue_() : nullptr)
            tags.build(*grid);
        tags_ = std::move(tags);
        stale_ = false;
    }
    const qint64 perSheet = static_cast<qint64>(settings_.across) * settings_.down;
    const qint64 pages = (tags_.count() + perSheet - 1) / perSheet;
    if (pages > INT_MAX)
        throw ConversionError(QStringLiteral("Слишком много ценников: %1").arg(tags_.count()));
    return static_cast<int>(pages);
}

namespace {
void clearPage(const RenderTarget& target) {
    target.canvas.setBrush(settings::colors::White, BrushStyle::Solid);
    target.canvas.fillRect(0, 0, target.pageWidth, target.pageHeight);
}
} // namespace

int PriceTagRenderer::previewPage(const RenderTarget& target, int page) {
    const int count = paginate(target);
    if (page >= 1 && page <= count)
        drawPage(target, page);
    else if (target.preview)
        clearPage(target);
    return count;
}

void PriceTagRenderer::drawPage(const RenderTarget& target, int page) {
    if (target.preview)
        clearPage(target);
    const TagGeometry g = tagGeometry(settings_, target.pageWidth, target.pageHeight, target.resolution);
    const qint64 perSheet = static_cast<qint64>(g.across) * g.down;
    const qint64 first = (static_cast<qint64>(page) - 1) * perSheet;
    const qint64 end = std::min(first + perSheet, tags_.count());
    const QString date = date_ ? date_() : QString();
    for (qint64 i = first; i < end; ++i) {
        if (i > first)
            target.yield();
        drawTag(target, g, static_cast<int>(i - first), tags_.tag(i), date);
    }
}

void PriceTagRenderer::print(PrintJob& job, const PageSelection& selection, const std::function<void()>& started) {
    invalidate();
    Renderer::print(job, selection, started);
}

namespace {

// Two texts on one line of a tag, one from the left end and one to the right end of a width: as
// they are when both fit with the gap between them; otherwise each gets a share of the width (a
// short one keeps its own, two long ones share in proportion) and is fitted into it.
struct FittedPair {
    FittedText left, right;
};
FittedPair fitPair(Canvas& c, const QString& a, const FontSpec& fa, const QString& b, const FontSpec& fb, int width,
                   int gap, int height) {
    c.setFont(fa);
    const int wa = a.isEmpty() ? 0 : c.textWidth(a);
    c.setFont(fb);
    const int wb = b.isEmpty() ? 0 : c.textWidth(b);
    const int room = std::max(0, width - gap);
    int ba = wa, bb = wb;
    if (wa + wb > room) {
        if (wa <= room / 2) {
            bb = room - wa;
        } else if (wb <= room / 2) {
            ba = room - wb;
        } else {
            ba = static_cast<int>(static_cast<qint64>(room) * wa / (wa + wb));
            bb = room - ba;
        }
    }
    return {fitText(c, a, fa, ba, height), fitText(c, b, fb, bb, height)};
}

// Where a tag's barcode goes: a band of its own right above the line under the price (the extra
// price, or the capacity and maker), across the tag's middle, with its quiet zones inside the
// inner margins. The module is whole device pixels, nominal (0.33 mm) where the tag is wide
// enough, never under what a scanner reads (eanModuleWidth); the bars are half the price's band
// less the digits, between 12 and 22 modules high. Nothing when the barcode cannot be drawn (none,
// switched off, not an EAN) or would leave the price less than a third of its band.
struct BarcodeBand {
    EanSymbol symbol;
    int left = 0, top = 0, module = 0, bars = 0;
};
std::optional<BarcodeBand> barcodeBand(const QString& digits, const TagBox& b, const TagGeometry& g, int priceTop,
                                       int below, int resolution) {
    if (digits.isEmpty())
        return std::nullopt;
    BarcodeBand band;
    try {
        band.symbol = encodeEan(digits);
    } catch (const ConversionError&) {
        return std::nullopt; // a code typed into SHK.DBF by another program: the tag goes without
    }
    const int dpi = resolution > 0 ? resolution : kFallbackResolution;
    const int nominal = std::max(eanMinimumModule(dpi), static_cast<int>(std::lround(0.33 * dpi / 25.4)));
    band.module = std::min(eanModuleWidth(band.symbol, b.right - b.left - 2 * g.p, dpi), nominal);
    if (band.module <= 0)
        return std::nullopt;
    const int bottom = below - g.units(2);
    const int room = bottom - priceTop;
    const int text = eanTextHeight(band.module);
    band.bars = std::clamp(room / 2 - text, 12 * band.module, 22 * band.module);
    if (band.bars + text > room * 2 / 3)
        return std::nullopt;
    band.top = bottom - band.bars - text;
    band.left = b.left + (b.right - b.left - band.symbol.totalModules() * band.module) / 2;
    return band;
}

} // namespace

void PriceTagRenderer::drawTag(const RenderTarget& target, const TagGeometry& g, int k, const QStringList& texts,
                               const QString& date) {
    Canvas& canvas = target.canvas;
    const TagBox b = g.box(k);
    const bool extra = settings_.addPrice;

    // The font as the layout sets it before an element, in points of the page (not yet scaled
    // for the preview, so that "as left by" an element does not scale twice). Returns the font
    // as drawn.
    FontSpec font;
    const auto apply = [&](Element e, std::optional<FontSpec> preset) {
        if (preset)
            font = *preset;
        if (settings_.fileExists) {
            const StoredFont& s = settings_.font(e);
            font.color = s.color;
            font.points = s.size;
            font.face = s.face;
            if (s.style) {
                font.bold = s.style->bold;
                font.italic = s.style->italic;
            }
        }
        FontSpec drawn = font;
        drawn.points = target.points(font.points);
        canvas.setFont(drawn);
        return drawn;
    };
    const auto preset = [](int points, bool bold) {
        FontSpec f;
        f.points = points;
        f.bold = bold;
        return std::optional<FontSpec>(f);
    };

    // The tops of the elements, from the tag's top; each text keeps to the band down to the next
    // one. A line's box is taller than its ink (the space above the capitals), so a one-line text
    // may reach a fifth into the next one's box; the names, whose lines stack, and the price,
    // whose descenders would touch the line below, keep to their own bands strictly.
    const int nameY = b.top + g.units(6);
    const int svidY = b.top + g.units(22);
    const int dateY = b.top + g.units(42);
    const int naim1Y = b.top + g.units(62);
    const int naim2Y = b.top + g.units(extra ? 100 : 110);
    const int kolY = b.top + g.units(extra ? 150 : 166);
    const int priceY = b.top + g.units(extra ? 174 : 185);
    const int dopY = b.bottom - g.units(44);
    const int bottomY = b.bottom - g.units(20);
    const auto strictBand = [](int top, int next) { return std::max(1, next - top - 1); };
    const auto band = [&](int top, int next) { return strictBand(top, next) * 6 / 5; };
    // The width a centred text may take: the tag less its inner margin on both sides, as the
    // texts at its edges keep.
    const int inner = g.tw - 2 * g.p;

    // Lines centred in the tag as the layout centres them; a line drawn smaller than its font
    // stands in the middle of the height the full-size line would take (within its band).
    const auto centred = [&](const FittedText& f, int top, int bandHeight, const FontSpec& full) {
        canvas.setFont(full);
        const int fullHeight = std::min(canvas.textHeight(QStringLiteral("Ж")), bandHeight);
        canvas.setFont(f.font);
        const int y = top + (f.lines.size() == 1 ? std::max(0, (fullHeight - f.height()) / 2) : 0);
        for (qsizetype i = 0; i < f.lines.size(); ++i) {
            const QString& line = f.lines[i];
            const int x = b.left + roundUnits((g.tw - canvas.textWidth(line)) / 2.0L);
            canvas.textOut(x, y + static_cast<int>(i) * f.lineHeight, line);
        }
    };
    const auto centredText = [&](const QString& text, int top, int bandHeight, int maxLines, const FontSpec& full,
                                 int width) {
        if (text.isEmpty())
            return;
        centred(fitText(canvas, text, full, width, bandHeight, maxLines), top, bandHeight, full);
    };
    // The name may come nearer the frame, to the narrow inset of the four-across date line: a
    // name cut short serves the buyer worse than a narrow margin.
    const auto nameText = [&](const QString& text, int top, int next, const FontSpec& full) {
        centredText(text, top, strictBand(top, next), 2, full, g.tw - 2 * g.units(2));
    };
    // Two texts on one line: the first from `inset`, the second to the right end less `inset`.
    const auto pair = [&](const QString& a, const FontSpec& fa, const QString& bText, const FontSpec& fb, int top,
                          int bandHeight, int inset) {
        const FittedPair f = fitPair(canvas, a, fa, bText, fb, g.tw - 2 * inset, g.p, bandHeight);
        drawFitted(canvas, f.left, b.left + inset, top, f.left.width);
        drawFitted(canvas, f.right, b.right - inset - f.right.width, top, f.right.width);
    };

    const FontSpec nameFont = apply(Element::Name, preset(12, false));
    canvas.setPen(settings::colors::Black, PenStyle::Solid, 1);
    canvas.setBrush(settings_.background, BrushStyle::Solid);
    canvas.rectangle(b.left, b.top, b.right + 1, b.bottom + 1);
    // The texts stand on the frame's fill: drawn without a background of their own, they never
    // wipe a line.
    canvas.setBrush(settings_.background, BrushStyle::Clear);
    centredText(settings_.ip, nameY, band(nameY, svidY), 1, nameFont, inner);

    const FontSpec svidFont = apply(Element::Svid, std::nullopt);
    centredText(settings_.svid, svidY, band(svidY, dateY), 1, svidFont, inner);

    const FontSpec dateFont = apply(Element::Date, preset(10, false));
    const bool narrow = g.across == 4;
    const QString signature = narrow ? QStringLiteral("Подпись:______") : QStringLiteral("Подпись:_________");
    pair(QStringLiteral("Дата: ") + date, dateFont, signature, dateFont, dateY, band(dateY, naim1Y),
         narrow ? g.units(2) : g.p);

    // The name takes two lines: Naim1 and Naim2, each of which may itself wrap onto two lines
    // when its band holds them; Naim1 has Naim2's band too when Naim2 is empty.
    const FontSpec naim1Font = apply(Element::Naim1, preset(26, true));
    const int naim1Next = texts[Naim2].isEmpty() ? kolY : naim2Y;
    nameText(texts[Naim1], naim1Y, naim1Next, naim1Font);

    const FontSpec naim2Font = apply(Element::Naim2, std::nullopt);
    nameText(texts[Naim2], naim2Y, kolY, naim2Font);

    const FontSpec kolFont = apply(Element::Kol, preset(10, true));
    centredText(texts[Kol], kolY, band(kolY, priceY), 1, kolFont, inner);

    // The price is printed whole: smaller, as far as needed, rather than cut.
    const FontSpec priceFont = apply(Element::Price, preset(38, true));
    const std::optional<BarcodeBand> code =
        settings_.barcode ? barcodeBand(texts[Barcode], b, g, priceY, extra ? dopY : bottomY, target.resolution)
                          : std::nullopt;
    const int priceBand = strictBand(priceY, code ? code->top : extra ? dopY : bottomY);
    centred(fitWhole(canvas, priceText(texts[Price]), priceFont, inner, priceBand), priceY, priceBand, priceFont);

    if (code) {
        FontSpec digits; // the digits under the bars: the tag's face, black, sized by drawEan
        digits.face = font.face;
        drawEan(canvas, code->symbol, code->left, code->top, code->module, code->bars, digits);
        canvas.setBrush(settings_.background, BrushStyle::Clear);
    }

    const FontSpec emcFont = apply(Element::Emc, preset(10, false));
    const FontSpec madeInFont = apply(Element::MadeIn, std::nullopt);
    pair(QStringLiteral("Емк: ") + texts[Emc], emcFont, QStringLiteral("Пр-во: ") + texts[MadeIn], madeInFont, bottomY,
         strictBand(bottomY, b.bottom), g.p);

    if (extra) {
        const FontSpec dopFont = apply(Element::DopPrice, preset(12, true));
        // The extra price is a price too: whole, smaller as far as needed.
        if (!texts[DopPrice].isEmpty())
            centred(fitWhole(canvas, texts[DopPrice], dopFont, inner, band(dopY, bottomY)), dopY, band(dopY, bottomY),
                    dopFont);
    }
}

} // namespace torgal::pricing
