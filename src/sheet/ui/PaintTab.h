#pragma once
// The stock sheet's own cell painting: the two-level heading inside the single heading row, the
// bold product names, right-aligned numbers and, in the cell painting mode, the coloured column
// groups with the highlighted current row and cell. Also the colours of the totals bars.
//
// The main window installs paintSheetCell as the sheet view's drawCell:
//   view->drawCell = [&](QPainter& p, int col, int row, const QRect& r, GridView::CellState) {
//       paintSheetCell(p, grid, col, row, r, scheme, colouredMode);
//   };
// and gives the heading row kSheetHeadingHeight pixels.

#include "data/string_grid.h"
#include "sheet/color_scheme.h"

class QPainter;
class QRect;
class QString;

namespace torgal {

// The heading row's height the painter needs: group titles in the upper half, "кол-во" and
// "сумма" in the lower half.
constexpr int kSheetHeadingHeight = 35;

// Paints one cell of the stock sheet: base painting, then the coloured painting when
// `colouredMode` is on, or the plain highlighting when it is off. Current row and cell are
// the grid's row()/col(). Reads only the cell's text and the scheme.
//
// The heading cells of a column pair draw one pixel past their right edge (over the grid line
// between the two cells), so the pair's upper half reads as one field and its title as one word.
void paintSheetCell(QPainter& p, const StringGrid& grid, int col, int row, const QRect& rect, const ColorScheme& scheme,
                    bool colouredMode);

// Colours a totals-bar label: fills `rect` with the totals-bar background and writes `text` in
// bold "Arial Cyr" in the totals-bar font colour, `leftOffset` pixels from the left edge,
// centred vertically. Used for the bar captions ("Итого:" 2, "Расход:" 4 …) and the value panels.
void paintTotalsCaption(QPainter& p, const QRect& rect, const QString& text, int leftOffset, const ColorScheme& scheme);

} // namespace torgal
