// The sheet's editing rules without a window: the column kinds, the largest quantity, the blank
// test, leaving a cell and the filling before the save on closing.

#include "sheet/sheet_rules.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::sheet;

namespace {

// One product row of figures under the heading, current cell (col, 1) holding `text`.
StringGrid rowWith(int col, const QString& text) {
    // The grid has two rows, one of them fixed and one column fixed, so row 0 is the heading and
    // row 1 the only product row.
    StringGrid g(kColumnCount, 2, 1, 1);
    // Fills all fifteen columns with plain figures and no negative, so a case differs from this
    // row only in the cell it sets; column 12 holds the code, 101.
    g.setRowTexts(1, {"Кефир", "10", "150,00", "15,00", "5", "75,00", "1", "15,00", "6", "90,00", "8", "120,00", "101",
                      "4", "1"});
    g.setCell(col, 1, text);
    // leaveCell and fillEmptyCellsOnClose act on the current cell, which is why the cell under
    // test is also made current.
    g.setCurrent(col, 1);
    return g;
}

TEST(SheetRules, ColumnKinds) {
    QStringList derived, typed, quantity;
    for (int col = 0; col < kColumnCount; ++col) {
        if (isDerivedColumn(col))
            derived << QString::number(col);
        if (isTypedQuantityColumn(col))
            typed << QString::number(col);
        if (isQuantityColumn(col))
            quantity << QString::number(col);
    }
    // Column 8 is derived and is also a quantity column, though not a typed one; column 3, the
    // price, and columns 12 to 14 belong to none of the three kinds.
    EXPECT_EQ(derived, (QStringList{"0", "2", "5", "7", "8", "9", "11"}));
    EXPECT_EQ(typed, (QStringList{"1", "4", "6", "10"}));
    EXPECT_EQ(quantity, (QStringList{"1", "4", "6", "8", "10"}));
    EXPECT_EQ(priceMask(), "!9999,99;1");
}

// Only spaces plus at most one comma count as blank; a second comma, a tab, a digit or a minus
// sign makes the text not blank.
TEST(SheetRules, BlankIsNothingButSpacesAndOneComma) {
    const struct {
        const char* text;
        bool blank;
    } cases[] = {
        {"", true},   {"   ", true},      {"    ,  ", true}, {",", true},   {" , , ", false},
        {"0", false}, {"   5,  ", false}, {"-", false},      {"\t", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isBlank(QString::fromUtf8(c.text)), c.blank) << '"' << c.text << '"';
}

// 9999 is the largest quantity, so "9999,5" is already too large; empty, non-numeric or negative
// text never is, and the limit only applies in quantity columns, so price and sum columns accept
// 10000 and more.
TEST(SheetRules, LargestQuantityHoldsForQuantityColumnsOnly) {
    const struct {
        int col;
        const char* text;
        bool tooLarge;
    } cases[] = {
        {ColOpeningQty, "9999", false}, {ColOpeningQty, "10000", true},  {ColRemainderQty, "9999,5", true},
        {ColSoldQty, "12000", true},    {ColIncomingQty, "", false},     {ColOutgoingQty, "много", false},
        {ColPrice, "10000", false},     {ColOpeningSum, "99999", false}, {ColOutgoingQty, "-20000", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isTooLargeQuantity(c.col, QString::fromUtf8(c.text)), c.tooLarge) << c.col << " " << c.text;
    EXPECT_EQ(tooLargeMessage(), "Слишком большое число");
}

// The row is judged on every figure of the day from the opening quantity to the remainder sum;
// "-1" in the name, code or posted columns does not count.
TEST(SheetRules, NegativeValueAnywhereFromOpeningQuantityToRemainderSum) {
    EXPECT_FALSE(rowHasNegative(rowWith(ColPrice, "15,00"), 1));
    for (int col : {ColOpeningQty, ColPrice, ColSoldQty, ColRemainderSum})
        EXPECT_TRUE(rowHasNegative(rowWith(col, "-1"), 1)) << col;
    for (int col : {ColName, ColCode, ColPostedIn, ColPostedOut})
        EXPECT_FALSE(rowHasNegative(rowWith(col, "-1"), 1)) << col << " is not a figure of the day";
}

// A CellLeave pair marks, in the labels below, a typed cell as {true, false} and an Esc as {false,
// true}; a cell left without typing and without Esc is set to zero and not recounted, and a
// rejected recount zeroes the cell and recounts only once more, even if that recount fails too.
TEST(SheetRules, LeavingACell) {
    const struct {
        const char* what;
        int col;
        const char* text;
        CellLeave how;
        int failingRecounts; // how many recounts report a cell that holds no number
        const char* left;    // the cell afterwards
        int recounts;
    } cases[] = {
        {"a typed price gets two decimals", ColPrice, "  12,5 ", {true, false}, 0, "12,50", 1},
        {"a price mask with nothing typed", ColPrice, "    ,  ", {true, false}, 0, "0,00", 1},
        {"a price that is no number", ColPrice, "1,2,3", {true, false}, 0, "0,00", 1},
        {"an emptied quantity", ColRemainderQty, "", {true, false}, 0, "0", 1},
        {"a move from a cell not typed into", ColRemainderQty, "", {false, false}, 0, "0", 0},
        {"Esc from a cell not typed into", ColRemainderQty, "7", {false, true}, 0, "7", 1},
        {"a typed quantity the recount rejects", ColIncomingQty, "5", {true, false}, 1, "0", 2},
        {"a price the recount rejects", ColPrice, "12,00", {true, false}, 1, "0,00", 2},
        {"a rejected row is recounted once more only", ColOpeningQty, "3", {false, true}, 2, "0", 2},
    };
    for (const auto& c : cases) {
        StringGrid g = rowWith(c.col, QString::fromUtf8(c.text));
        int recounts = 0;
        // The callback returns false for the first failingRecounts calls; with 1, the first call
        // gives 1 > 1, false, and the second gives 2 > 1, true.
        const bool negative = leaveCell(g, c.how, [&](int row) {
            EXPECT_EQ(row, 1);
            return ++recounts > c.failingRecounts;
        });
        EXPECT_EQ(g.cell(c.col, 1), QString::fromUtf8(c.left)) << c.what;
        EXPECT_EQ(recounts, c.recounts) << c.what;
        // None of these rows holds a negative figure, so leaveCell must report false in every
        // case.
        EXPECT_FALSE(negative) << c.what;
        // Leaving a cell must never touch the name column of the row.
        EXPECT_EQ(g.cell(ColName, 1), "Кефир") << c.what;
    }
}

// The negative is looked for before the recount: a "-1" the recount replaces is still reported,
// while a "-5" the recount itself writes is not.
TEST(SheetRules, LeavingTellsOfANegativeValueAsTheRowWasBeforeItsRecount) {
    StringGrid g = rowWith(ColRemainderQty, "12");
    g.setCell(ColSoldQty, 1, "-1");
    EXPECT_TRUE(leaveCell(g, {true, false}, [&](int row) {
        g.setCell(ColSoldQty, row, "3");
        return true;
    }));

    StringGrid h = rowWith(ColRemainderQty, "7");
    EXPECT_FALSE(leaveCell(h, {true, false}, [&](int row) {
        h.setCell(ColSoldQty, row, "-5");
        return true;
    }));
}

// Row 1 holds only a name and row 2 a blank price mask in the current cell; both rows end with "0"
// in columns 1, 3, 4, 6 and 10, so a blank price being typed becomes "0", not "0,00".
TEST(SheetRules, ClosingFillsTheFiveTypedColumnsOfEveryProductRow) {
    StringGrid g(kColumnCount, 3, 1, 1);
    g.setCell(ColName, 1, "Кефир");
    g.setCurrent(ColPrice, 2);
    g.setCell(ColPrice, 2, "    ,  ");
    fillEmptyCellsOnClose(g, true);
    for (int row : {1, 2}) {
        QStringList filled;
        for (int col = 0; col < kColumnCount; ++col)
            if (g.cell(col, row) == "0")
                filled << QString::number(col);
        EXPECT_EQ(filled, (QStringList{"1", "3", "4", "6", "10"})) << "row " << row;
    }
    EXPECT_EQ(g.cell(ColName, 1), "Кефир");
    EXPECT_EQ(g.rowTexts(0), QStringList(kColumnCount, QString())) << "the heading row stays";

    // A price not being typed stays as it is.
    StringGrid h = rowWith(ColPrice, "    ,  ");
    // With typing false, the blank mask in the current price cell is left as it is.
    fillEmptyCellsOnClose(h, false);
    EXPECT_EQ(h.cell(ColPrice, 1), "    ,  ");
    StringGrid k = rowWith(ColPrice, " 7,5");
    // With typing true, a price with text is formatted to two decimals instead of being zeroed.
    fillEmptyCellsOnClose(k, true);
    EXPECT_EQ(k.cell(ColPrice, 1), "7,50");
}

} // namespace
