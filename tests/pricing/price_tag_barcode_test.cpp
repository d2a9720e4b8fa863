// Barcodes on the price tags: at every layout each tag of a product with a barcode carries it in
// a band of its own, between the price and the line below, with its quiet zones clear of every
// text and nothing on the page overlapping (the extra price at "4 x 5", which the options dialog
// does not offer, leaves no room: the tag goes without); "[Options] Barcode=0" and products without one leave
// the tag as it was.

#include "pricing/PrintPrice.h"

#include "catalogue/barcodes.h"
#include "catalogue/catalogue_table.h"
#include "data/codec.h"
#include "data/locations.h"
#include "data/string_grid.h"
#include "print/ean_bars.h"
#include "support/page_checks.h"
#include "support/recording_canvas.h"
#include "support/temp_home.h"

#include <QRect>
#include <gtest/gtest.h>

namespace torgal::pricing {
namespace {

using test::CanvasOp;
using test::RecordingCanvas;

constexpr const char* kCodes[] = {"4006381333931", "96385074", "0036000291452", "5901234123457"};

// `count` products, one tag each, every one with a barcode but the last.
StringGrid catalogue(int count) {
    StringGrid grid;
    catalogue::shapeCatalogueGrid(grid);
    grid.setRowCount(count + 1);
    for (int r = 1; r <= count; ++r) {
        grid.setCell(catcol::Code, r, QString::number(r));
        grid.setCell(catcol::Name, r, QStringLiteral("Товар ") + QString::number(r));
        grid.setCell(catcol::Mark, r, QStringLiteral("1"));
        grid.setCell(catcol::Price, r, QStringLiteral("1234,50"));
        grid.setCell(catcol::TagName1, r, QStringLiteral("Пиво «Жигулёвское»"));
        grid.setCell(catcol::TagName2, r, QStringLiteral("светлое пастеризованное"));
        grid.setCell(catcol::Unit, r, QStringLiteral("1 бутылка"));
        grid.setCell(catcol::Capacity, r, QStringLiteral("0,5 литров"));
        grid.setCell(catcol::Maker, r, QStringLiteral("Россия"));
        grid.setCell(catcol::ExtraPrice, r, QStringLiteral("100 гр.-15р.65к."));
        if (r < count)
            barcodes::set(grid, r, {QString::fromLatin1(kCodes[(r - 1) % 4])});
    }
    return grid;
}

struct TagBarcodes : ::testing::Test {
    test::TempHome home;
    Locations locations{home.path()};

    void options(const QString& text) { test::writeAll(locations.programIni(), cp1251::encode(text)); }

    // Page 1 drawn on paper at 300 dpi on the fallback page.
    std::vector<CanvasOp> draw(const StringGrid& grid, RecordingCanvas& canvas) {
        PriceTagRenderer r(
            locations, [&grid] { return &grid; }, [] { return QStringLiteral("05.03.2024"); });
        RenderTarget t{canvas};
        t.resolution = 300;
        r.paginate(t);
        r.drawPage(t, 1);
        return canvas.ops();
    }
};

// The bars of the page: solid fills other than the tags' frames.
std::vector<QRect> bars(const std::vector<CanvasOp>& ops) {
    std::vector<QRect> out;
    for (const CanvasOp& o : ops)
        if (o.kind == CanvasOp::FillRect && o.brushStyle == BrushStyle::Solid && o.brush == 0)
            out.push_back(QRect(QPoint(o.x, o.y), QPoint(o.x2 - 1, o.y2 - 1)));
    return out;
}

TEST_F(TagBarcodes, EveryLayoutPlacesTheBarcodeInABandOfItsOwn) {
    for (const TagLayout& layout : kLayouts) {
        for (const bool extra : {false, true}) {
            const QString name = QString::fromUtf16(layout.text);
            SCOPED_TRACE(name.toStdString() + (extra ? " with the extra price" : ""));
            options(QStringLiteral("[Options]\r\nQuantity=%1\r\nQuan1=%2\r\nQuan2=%3\r\nAddPrice=%4\r\n")
                        .arg(name)
                        .arg(layout.across)
                        .arg(layout.down)
                        .arg(extra ? 1 : 0));
            const int perSheet = layout.across * layout.down;
            const StringGrid grid = catalogue(perSheet);
            RecordingCanvas canvas(300);
            const std::vector<CanvasOp> ops = draw(grid, canvas);
            EXPECT_EQ(test::pageFaults(ops, kFallbackPage.width, kFallbackPage.height), QStringList());

            const TagSettings s = loadTagSettings(locations);
            const TagGeometry g = tagGeometry(s, kFallbackPage.width, kFallbackPage.height, 300);
            const std::vector<QRect> all = bars(ops);
            for (int k = 0; k < perSheet; ++k) {
                const TagBox b = g.box(k);
                const QRect tag(QPoint(b.left, b.top), QPoint(b.right, b.bottom));
                std::vector<QRect> mine;
                for (const QRect& bar : all)
                    if (tag.contains(bar))
                        mine.push_back(bar);
                if (k == perSheet - 1) {
                    EXPECT_TRUE(mine.empty()) << "a product without a barcode gets none";
                    continue;
                }
                // "4 x 5" leaves no room for both the extra price line and a barcode under a
                // readable price; the options dialog never offers the extra price there.
                if (extra && layout.across == 4 && layout.down == 5) {
                    EXPECT_TRUE(mine.empty());
                    continue;
                }
                const EanSymbol symbol = encodeEan(QString::fromLatin1(kCodes[k % 4]));
                ASSERT_EQ(mine.size(), symbol.bars.size()) << "tag " << k;
                // The symbol with its quiet zones, and the digits' row under it.
                int left = INT_MAX, right = 0, top = INT_MAX, bottom = 0, barsEnd = INT_MAX, module = INT_MAX;
                for (const QRect& bar : mine) {
                    left = std::min(left, bar.left());
                    right = std::max(right, bar.right() + 1);
                    top = std::min(top, bar.top());
                    bottom = std::max(bottom, bar.bottom() + 1);
                    barsEnd = std::min(barsEnd, bar.bottom() + 1); // the guard bars reach lower
                    module = std::min(module, bar.width());
                }
                EXPECT_GE(module, eanMinimumModule(300)) << "a module a shop scanner reads";
                EXPECT_EQ(right - left, symbol.modules * module);
                const QRect zone(QPoint(left - symbol.quietLeft * module, top),
                                 QPoint(right + symbol.quietRight * module - 1, barsEnd + eanTextHeight(module) - 1));
                EXPECT_LT(bottom, barsEnd + eanTextHeight(module));
                EXPECT_TRUE(QRect(QPoint(b.left + g.p, b.top), QPoint(b.right - g.p, b.bottom)).contains(zone))
                    << "inside the tag's margins";
                for (const CanvasOp& t : ops) {
                    if (t.kind != CanvasOp::Text || !tag.contains(QPoint(t.x, t.y)))
                        continue;
                    bool number = false;
                    t.text.toULongLong(&number);
                    const bool digit =
                        number && t.text.size() <= 6 && QString::fromLatin1(kCodes[k % 4]).contains(t.text);
                    if (!digit) {
                        EXPECT_FALSE(test::inkBox(t).intersects(zone))
                            << "«" << t.text.toStdString() << "» in the barcode's band, tag " << k;
                    }
                }
            }
        }
    }
}

TEST_F(TagBarcodes, SwitchedOffTheTagsAreDrawnWithout) {
    const StringGrid grid = catalogue(12);
    RecordingCanvas with(300);
    options(QStringLiteral("[Options]\r\nQuantity=3 x 4\r\nQuan1=3\r\nQuan2=4\r\n"));
    EXPECT_EQ(bars(draw(grid, with)).size() > 0, true) << "on by default";

    options(QStringLiteral("[Options]\r\nQuantity=3 x 4\r\nQuan1=3\r\nQuan2=4\r\nBarcode=0\r\n"));
    RecordingCanvas without(300);
    EXPECT_TRUE(bars(draw(grid, without)).empty());

    // Without barcodes at all the tags are drawn exactly as without the option.
    StringGrid plain = grid;
    for (int r = 1; r < plain.rowCount(); ++r)
        barcodes::set(plain, r, {});
    options(QStringLiteral("[Options]\r\nQuantity=3 x 4\r\nQuan1=3\r\nQuan2=4\r\n"));
    RecordingCanvas none(300);
    const std::vector<CanvasOp> a = draw(plain, none);
    std::vector<CanvasOp> b = without.ops();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].kind, b[i].kind) << i;
        EXPECT_EQ(a[i].text, b[i].text) << i;
        EXPECT_EQ(QRect(a[i].x, a[i].y, a[i].x2, a[i].y2), QRect(b[i].x, b[i].y, b[i].x2, b[i].y2)) << i;
    }
}

} // namespace
} // namespace torgal::pricing
