// The sheet's computations: one row, the five totals (also through the per-row cache), and the
// normalising of a typed money cell.
#include "sheet/recount.h"

#include "data/errors.h"
#include "data/formats.h"
#include "sheet/sheet_table.h"

#include <gtest/gtest.h>

#include <random>

using namespace torgal;
using namespace torgal::sheet;

namespace {

// The sum columns, left to right.
constexpr int kSumColumns[5] = {2, 5, 7, 9, 11};

// A sheet grid of `rows` product rows, every cell empty.
StringGrid sheetGrid(int rows) {
    // rows + 1 rows, because row 0 is the heading and product rows are numbered from 1.
    StringGrid g(kColumnCount, rows + 1, 1, 1);
    shapeSheetGrid(g);
    return g;
}

} // namespace

// Worked example from the first case: 20 × 38,50 = 770,00, 30 × 38,50 = 1155,00, sold = 20 + 30 −
// 6 − 0 = 44, 44 × 38,50 = 1694,00 and 6 × 38,50 = 231,00. In the rounding case 3 × 0,335 = 1,005
// becomes 1,01, 0,335 becomes 0,34, and sold 4 × 0,335 = 1,34.
TEST(RecountSheetRow, TableOfRows) {
    const struct {
        const char* what;
        // typed: opening, price, incoming, outgoing, remainder
        const char *opening, *price, *incoming, *outgoing, *remainder;
        // derived: opening sum, incoming sum, outgoing sum, sold qty, sold sum, remainder sum
        const char *openingSum, *incomingSum, *outgoingSum, *sold, *soldSum, *remainderSum;
    } cases[] = {
        {"an ordinary day", "20", "38,50", "30", "0", "6", "770,00", "1155,00", "0,00", "44", "1694,00", "231,00"},
        {"3 x 1,15 is exactly 3,45", "3", "1,15", "0", "0", "0", "3,45", "0,00", "0,00", "3", "3,45", "0,00"},
        {"an empty price: sums 0,00, sold still computed", "5", "", "3", "1", "2", "0,00", "0,00", "0,00", "5", "0,00",
         "0,00"},
        {"remainder above opening + incoming", "1", "2,50", "0", "0", "5", "2,50", "0,00", "0,00", "-4", "-10,00",
         "12,50"},
        {"outgoing counts against the sold quantity", "10", "1,00", "5", "3", "2", "10,00", "5,00", "3,00", "10",
         "10,00", "2,00"},
        {"one quantity empty: no sold quantity, other sums kept", "", "2,00", "4", "0", "1", "0,00", "8,00", "0,00",
         "0", "0,00", "2,00"},
        {"halves of a cent round away from zero", "3", "0,335", "1", "0", "0", "1,01", "0,34", "0,00", "4", "1,34",
         "0,00"},
        {"largest typed values", "9999", "9999,99", "9999", "9999", "0", "99989900,01", "99989900,01", "99989900,01",
         "9999", "99989900,01", "0,00"},
        {"a price as NormalizeCell leaves it", "2", "5,00", "0", "0", "0", "10,00", "0,00", "0,00", "2", "10,00",
         "0,00"},
        {"a cell no step reads may hold anything", "x", "", "", "0", "0", "0,00", "0,00", "0,00", "0", "0,00", "0,00"},
        {"everything empty", "", "", "", "", "", "0,00", "0,00", "0,00", "0", "0,00", "0,00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StringGrid g = sheetGrid(2);
        // "старое" sits in every derived column so that each one is seen to be overwritten. The
        // trailing "17", "1", "2" are columns the recount must leave as they are.
        g.setRowTexts(2, {"Квас", c.opening, "старое", c.price, c.incoming, "старое", c.outgoing, "старое", "старое",
                          "старое", c.remainder, "старое", "17", "1", "2"});
        RecountSheetRow(g, 2);
        EXPECT_EQ(g.rowTexts(2),
                  (QStringList{"Квас", c.opening, c.openingSum, c.price, c.incoming, c.incomingSum, c.outgoing,
                               c.outgoingSum, c.sold, c.soldSum, c.remainder, c.remainderSum, "17", "1", "2"}));
        // Row 1 stays fully empty, so the recount writes only the row it was given.
        EXPECT_EQ(g.rowTexts(1), QStringList(kColumnCount, QString())) << "other rows untouched";
    }
}

// The row's steps written plainly with the general conversions, as the yardstick of the
// number module's fast paths that the recount uses.
QStringList referenceRow(QStringList t) {
    auto filled = [&](int c) { return !t[c].isEmpty(); };
    auto num = [&](int c) { return fmt::toNumber(t[c]); };
    // The sums array follows the qty array below (opening, incoming, remainder, outgoing), not the
    // order of the grid's columns.
    long double sums[4] = {}; // opening, incoming, remainder, outgoing
    const int qty[4] = {ColOpeningQty, ColIncomingQty, ColRemainderQty, ColOutgoingQty};
    // A quantity's sum is computed only when both the price and that quantity are filled;
    // otherwise it stays 0 and is written as 0,00.
    for (int i = 0; i < 4; ++i)
        if (filled(ColPrice) && filled(qty[i]))
            sums[i] = num(qty[i]) * num(ColPrice);
    long double sold = 0;
    // A sold quantity needs all four quantities. With any of them blank it is 0, and the other
    // sums are still computed.
    if (filled(ColOpeningQty) && filled(ColIncomingQty) && filled(ColRemainderQty) && filled(ColOutgoingQty))
        sold = (num(ColOpeningQty) + num(ColIncomingQty)) - num(ColRemainderQty) - num(ColOutgoingQty);
    // The sold quantity is formatted first and then read back at the sold sum, so the sold sum
    // uses exactly the text that ends up in the grid.
    t[ColSoldQty] = fmt::general(sold);
    long double soldSum = 0;
    // The sold sum needs only a price, because the sold quantity always holds text by this point.
    if (filled(ColPrice))
        soldSum = fmt::toNumber(t[ColSoldQty]) * num(ColPrice);
    t[ColOpeningSum] = fmt::money(sums[0]);
    t[ColIncomingSum] = fmt::money(sums[1]);
    t[ColRemainderSum] = fmt::money(sums[2]);
    t[ColOutgoingSum] = fmt::money(sums[3]);
    t[ColSoldSum] = fmt::money(soldSum);
    return t;
}

TEST(RecountSheetRow, MatchesTheGeneralConversionsOnRandomRows) {
    // A fixed seed makes every failing row reproducible.
    std::mt19937 rng(2024);
    auto pick = [&](std::initializer_list<const char*> list) {
        return QString::fromUtf8(list.begin()[rng() % list.size()]);
    };
    // Quantities: mostly whole numbers, some negative, decimal, huge or blank.
    auto quantity = [&]() -> QString {
        switch (rng() % 10) {
        case 0:
            return QString();
        case 1:
            return QString::number(-int(rng() % 100));
        case 2:
            return pick({"1,5", "0,25", "2,005", "-0", "1E3", " 7", "99999999999999"});
        case 3:
            // Multiplies by 1000003 to give quantities far beyond anything typed (up to about 4.3
            // × 10^15), exercising the wide paths of the number module.
            return QString::number(qint64(rng()) * 1000003LL);
        default:
            return QString::number(rng() % 10000);
        }
    };
    // Prices: two decimals mostly; also one, none, three or more decimals and odd forms.
    auto price = [&]() -> QString {
        switch (rng() % 8) {
        case 0:
            return QString();
        case 1:
            return QString::number(rng() % 10000);
        case 2:
            return QStringLiteral("%1,%2").arg(rng() % 10000).arg(rng() % 10);
        case 3:
            return QStringLiteral("%1,%2").arg(rng() % 100).arg(rng() % 1000, 3, 10, QLatin1Char('0'));
        case 4:
            return pick({"0,335", "2,675", "1,15", "9999,99", "-3,10", "0,005", "5,", "1E2", "123456789,99"});
        default:
            return QStringLiteral("%1,%2").arg(rng() % 10000).arg(rng() % 100, 2, 10, QLatin1Char('0'));
        }
    };
    StringGrid g = sheetGrid(1);
    for (int i = 0; i < 20000; ++i) {
        // Every column not set below starts as "?", so any derived column the recount failed to
        // rewrite would show up in the comparison.
        QStringList row(kColumnCount, QStringLiteral("?"));
        row[ColName] = QStringLiteral("Товар");
        row[ColOpeningQty] = quantity();
        row[ColIncomingQty] = quantity();
        row[ColRemainderQty] = quantity();
        row[ColOutgoingQty] = quantity();
        row[ColPrice] = price();
        g.setRowTexts(1, row);
        RecountSheetRow(g, 1);
        // ASSERT stops at the first mismatch and prints the row's cells joined by '|'.
        ASSERT_EQ(g.rowTexts(1), referenceRow(row)) << row.join(QLatin1Char('|')).toStdString();
    }
}

TEST(RecountSheetRow, ANonNumberRaisesAndLeavesTheRowAsItWas) {
    const struct {
        int col;
        const char* text;
    } cases[] = {
        {ColPrice, "abc"},        {ColPrice, "    ,  "}, // an untouched price mask is no number
        {ColPrice, "12.50"},      {ColOpeningQty, "5a"}, {ColIncomingQty, "-"},
        {ColRemainderQty, "1 2"}, {ColOutgoingQty, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        StringGrid g = sheetGrid(1);
        g.setRowTexts(1,
                      {"Квас", "1", "1,00", "1,00", "1", "1,00", "1", "1,00", "0", "0,00", "1", "1,00", "0", "0", "0"});
        // Only one typed cell is spoiled per case. The row must come out byte for byte as before
        // the throw, with no derived column half-written.
        g.setCell(c.col, 1, QString::fromUtf8(c.text));
        const QStringList before = g.rowTexts(1);
        EXPECT_THROW(RecountSheetRow(g, 1), ConversionError);
        EXPECT_EQ(g.rowTexts(1), before);
    }
}

// Worked column totals: 770,00 + 0,10 + 3,45 = 773,55; 1,50 + 0,30 + 2,675 = 4,475, which rounds
// to 4,48; 1694,00 − 10,00 + 0,00 = 1684,00; 231,00 + 0,40 + 1E2 = 331,40, so "1E2" is read as
// 100.
TEST(RecountSheetTotals, AddsTheFiveSumColumnsInTheirOrder) {
    StringGrid g = sheetGrid(3);
    // columns 2, 5, 7, 9, 11 of each row
    const char* sums[3][5] = {
        {"770,00", "1155,00", "1,50", "1694,00", "231,00"},
        {"0,10", "0,20", "0,30", "-10,00", "0,40"},
        {"3,45", "0", "2,675", "0,00", "1E2"},
    };
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 5; ++i)
            g.setCell(kSumColumns[i], r + 1, sums[r][i]);
    const SheetTotals t = RecountSheetTotals(g);
    EXPECT_EQ(t.opening, "773,55");
    EXPECT_EQ(t.incoming, "1155,20");
    EXPECT_EQ(t.outgoing, "4,48");
    EXPECT_EQ(t.sold, "1684,00");
    EXPECT_EQ(t.remainder, "331,40");
}

// Adding 0,10 ten thousand times must give exactly 1000,00 in every column, with no drift from
// accumulated tenths.
TEST(RecountSheetTotals, TenThousandRowsOfTenKopecks) {
    StringGrid g = sheetGrid(10000);
    for (int r = 1; r <= 10000; ++r)
        for (int col : {2, 5, 7, 9, 11})
            g.setCell(col, r, "0,10");
    const SheetTotals t = RecountSheetTotals(g);
    EXPECT_EQ(t, (SheetTotals{"1000,00", "1000,00", "1000,00", "1000,00", "1000,00"}));
}

TEST(RecountSheetTotals, AnEmptyOrNonNumericSumCellRaises) {
    // Unlike a typed quantity or price, an empty sum cell is an error here, just as a point
    // decimal or a word is.
    for (const char* bad : {"", "1.5", "сто"}) {
        SCOPED_TRACE(bad);
        StringGrid g = sheetGrid(2);
        for (int r = 1; r <= 2; ++r)
            for (int col : {2, 5, 7, 9, 11})
                g.setCell(col, r, "1,00");
        g.setCell(ColRemainderSum, 2, QString::fromUtf8(bad));
        EXPECT_THROW(RecountSheetTotals(g), ConversionError);
    }
    // The heading row and columns outside the five are never read.
    StringGrid g = sheetGrid(1);
    for (int col : {2, 5, 7, 9, 11})
        g.setCell(col, 1, "2,00");
    g.setCell(ColOpeningSum, 0, "заголовок");
    g.setCell(ColPrice, 1, "не число");
    EXPECT_EQ(RecountSheetTotals(g).opening, "2,00");
}

TEST(SheetTotalsCache, FollowsEveryKindOfChangeWithTheSameResults) {
    StringGrid g = sheetGrid(200);
    std::mt19937 rng(12345);
    // Mostly plain money, sometimes what takes a column off its exact running sum: sums near 10^8,
    // negative ones, more than two decimals.
    bool mixed = false;
    auto money = [&]() -> QString {
        // While mixed is false the switch always takes the default branch, so every value is plain
        // money with two decimals.
        switch (mixed ? rng() % 12 : 11) {
        case 0:
            return QStringLiteral("%1,%2")
                .arg(99'000'000 + rng() % 1'000'000)
                .arg(rng() % 100, 2, 10, QLatin1Char('0'));
        case 1:
            return QStringLiteral("-%1,%2").arg(rng() % 1000).arg(rng() % 100, 2, 10, QLatin1Char('0'));
        case 2:
            return QStringLiteral("0,%1").arg(rng() % 1000, 3, 10, QLatin1Char('0'));
        case 3:
            return QString::number(rng() % 50);
        default:
            return QStringLiteral("%1,%2").arg(rng() % 10000).arg(rng() % 100, 2, 10, QLatin1Char('0'));
        }
    };
    auto fillRow = [&](int r) {
        for (int col : {2, 5, 7, 9, 11})
            g.setCell(col, r, money());
    };
    for (int r = 1; r < g.rowCount(); ++r)
        fillRow(r);

    SheetTotalsCache cache(g);
    ASSERT_EQ(cache.totals(), RecountSheetTotals(g));
    auto walk = [&] {
        for (int step = 0; step < 400; ++step) {
            const int rows = g.rowCount();
            // The chosen row is always a product row between 1 and rows − 1, never the heading.
            const int r = 1 + int(rng() % unsigned(rows - 1));
            switch (rng() % 7) {
            case 0:
                g.setCell(kSumColumns[rng() % 5], r, money());
                break;
            case 1:
                // A freshly inserted row is filled at once, because empty sum cells would make
                // both totals raise.
                g.insertRow(r);
                fillRow(r);
                break;
            case 2:
                // Deleting only above three rows, and shrinking only above four, keeps at least
                // two product rows, so rows − 1 never reaches zero in the modulo.
                if (rows > 3)
                    g.deleteRow(r);
                break;
            case 3: {
                QStringList texts = g.rowTexts(r);
                texts[ColSoldSum] = money();
                g.setRowTexts(r, texts);
                break;
            }
            case 4:
                g.moveRow(r, 1 + int(rng() % unsigned(rows - 1)));
                break;
            case 5:
                // Grows the grid by two rows and fills the new rows at indices rows and rows + 1.
                g.setRowCount(rows + 2);
                fillRow(rows);
                fillRow(rows + 1);
                break;
            case 6:
                if (rows > 4)
                    g.setRowCount(rows - 2);
                break;
            }
            // After every single change the cache must agree with a full recount, including every
            // kind of row move, insertion and resize.
            ASSERT_EQ(cache.totals(), RecountSheetTotals(g)) << "step " << step << (mixed ? " mixed" : " plain");
        }
    };
    walk(); // exact running sums throughout
    mixed = true;
    walk(); // columns leave the running sums and come back as their odd cells are overwritten
    mixed = false;
    // Refilling with plain money shows that a column which left the exact running sum during the
    // mixed walk comes back to it.
    for (int r = 1; r < g.rowCount(); ++r)
        fillRow(r);
    ASSERT_EQ(cache.totals(), RecountSheetTotals(g));
    walk();

    // A copy assigned over the grid, and a bulk update.
    StringGrid other = sheetGrid(3);
    for (int r = 1; r <= 3; ++r)
        for (int col : {2, 5, 7, 9, 11})
            other.setCell(col, r, "1,25");
    // Assigning another grid over the watched one replaces every row: 3 × 1,25 = 3,75 in each
    // column.
    g = other;
    EXPECT_EQ(cache.totals(), (SheetTotals{"3,75", "3,75", "3,75", "3,75", "3,75"}));
    g.beginUpdate();
    g.setCell(ColOpeningSum, 2, "100,00");
    // A change made inside beginUpdate/endUpdate is still picked up: 1,25 + 100,00 + 1,25 =
    // 102,50.
    g.endUpdate();
    EXPECT_EQ(cache.totals().opening, "102,50");
}

TEST(SheetTotalsCache, RaisesForTheSameCellAndRecoversOnceItIsFixed) {
    StringGrid g = sheetGrid(3);
    for (int r = 1; r <= 3; ++r)
        for (int col : {2, 5, 7, 9, 11})
            g.setCell(col, r, "1,00");
    SheetTotalsCache cache(g);
    EXPECT_EQ(cache.totals().sold, "3,00");
    // Two bad cells at once, so the cache must report the same cell as the direct recount, with
    // identical error text.
    g.setCell(ColSoldSum, 2, "");
    g.setCell(ColOutgoingSum, 3, "плохо");
    QString cached, direct;
    try {
        cache.totals();
    } catch (const ConversionError& e) {
        cached = e.text();
    }
    try {
        RecountSheetTotals(g);
    } catch (const ConversionError& e) {
        direct = e.text();
    }
    EXPECT_FALSE(direct.isEmpty());
    EXPECT_EQ(cached, direct);
    g.setCell(ColSoldSum, 2, "5,00");
    g.setCell(ColOutgoingSum, 3, "2,00");
    // Once both cells are fixed the cache recovers without being rebuilt: the sold sums give 1 + 5
    // + 1 = 7,00 and the outgoing sums give 1 + 1 + 2 = 4,00.
    EXPECT_EQ(cache.totals(), (SheetTotals{"3,00", "3,00", "7,00", "3,00", "4,00"}));
}

TEST(SheetTotalsCache, OutlivingItsGridIsHarmless) {
    auto g = std::make_unique<StringGrid>(sheetGrid(1));
    SheetTotalsCache cache(*g);
    // The grid is destroyed before the cache is asked, and the totals then come back as 0,00.
    g.reset();
    EXPECT_EQ(cache.totals().opening, "0,00");
}

TEST(NormalizeCell, TypedMoneyTexts) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"   5,  ", "5,00"},
        {"    ,  ", "    ,  "}, // an untouched price mask stays as it is
        {",", ","},
        {"", ""},
        {"  12,5 ", "12,50"},
        {"1234,56", "1234,56"},
        {"12 3,4 ", "123,40"},
        {"   0,05", "0,05"},
        {"0,005", "0,01"},
        {"-3,1", "-3,10"},
        {"7", "7,00"},
    };
    for (const auto& c : cases) {
        StringGrid g = sheetGrid(2);
        g.setCell(ColPrice, 2, QString::fromUtf8(c.before));
        NormalizeCell(g, ColPrice, 2);
        EXPECT_EQ(g.cell(ColPrice, 2), QString::fromUtf8(c.after)) << '"' << c.before << '"';
    }
}

TEST(NormalizeCell, WorksOnTheCurrentCellAndRaisesForANonNumber) {
    StringGrid g = sheetGrid(3);
    g.setCell(ColPrice, 2, "   5,  ");
    g.setCell(ColPrice, 3, "   9,  ");
    g.setCurrent(ColPrice, 2);
    // With no cell given, only the current cell is normalised; row 3 keeps its mask.
    NormalizeCell(g);
    EXPECT_EQ(g.cell(ColPrice, 2), "5,00");
    EXPECT_EQ(g.cell(ColPrice, 3), "   9,  ");

    g.setCell(ColPrice, 2, "5,,1");
    // A text with two commas raises and the cell keeps what was typed.
    EXPECT_THROW(NormalizeCell(g), ConversionError);
    EXPECT_EQ(g.cell(ColPrice, 2), "5,,1");
}
