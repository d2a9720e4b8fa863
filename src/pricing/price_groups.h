#pragma once
// The price list's composition: the seller's named groups of stock sheet products, kept in table
// spr9.dbf of the information base and edited in a hidden grid (the working copy) by the price-list
// window. Column i of the grid is group i: row 0 holds the group's name, rows 1 on its product
// names packed from the top; a group's list ends at its first empty cell. The table mirrors the
// grid: one 30-character text field per group, record 0 the names, record r the r-th products.

#include "data/string_grid.h"

#include <QString>
#include <QStringList>

namespace torgal::pricelist {

// The name of a group nobody has named yet.
inline QString newGroupName() { return QStringLiteral("Новая группа"); }
inline constexpr int kGroupFieldWidth = 30;
inline constexpr int kMaxGroupFieldWidth = 254; // the widest text field of dBase

// The field of group `index`: grup0, then grup2, grup3 … (there is no grup1).
QString groupFieldName(int index);

// Loads spr9.dbf of `baseDir` into `grid` (creating the table with the single field grup0 when it
// is missing): one column per field, one row per record in physical order, and one extra row at
// the end whose first cell is "Новая группа". In a new table that row names the first group; in
// an existing one it is a stray row that the clean-up at showing removes again. TableError when
// the table cannot be read, or holds a field that is not a character field (made by another
// program: rewriting it from texts would change its values); the table is left as it is.
void LoadComposition(const QString& baseDir, StringGrid& grid);

// Writes the grid back: trailing rows empty in every column are dropped (row 0 stays), the table
// keeps its fields for the columns it has, gains text fields "grup" + (field count + 1) … for the
// grid's extra columns and loses surplus fields from the end; record r holds row r. A field too
// narrow for a text of its column is widened to it (so no name comes back cut). The table is
// replaced whole.
void SaveComposition(const QString& baseDir, StringGrid& grid);

// The product names of stock sheet rows 1 .. last (column 0), in sheet order, duplicates kept.
QStringList sheetProductNames(const StringGrid& sheet);

// The sheet's products that stand in no product cell of the grid (exact comparison), in sheet order.
QStringList unassignedProducts(const QStringList& sheetNames, const StringGrid& grid);

// Removes from every group the product cells whose text is no product of the sheet; the cells
// below move up. Returns the number of cells removed.
int dropMissingProducts(StringGrid& grid, const QStringList& sheetNames);

// The group names, row 0 of every column in column order.
QStringList groupNames(const StringGrid& grid);
// The products of group `col`: rows 1 on, up to the first empty cell.
QStringList groupProducts(const StringGrid& grid, int col);

// Group `col` is given `name`: the grid gets `groupCount` columns and row 0 of `col` the name.
void setGroup(StringGrid& grid, int groupCount, int col, const QString& name);
// Removes group `col`: the columns to its right move one to the left and the last goes.
void deleteGroup(StringGrid& grid, int col);
// Puts `name` directly under the last product of group `col` (the grid grows by a row when full).
void addProduct(StringGrid& grid, int col, const QString& name);
// Removes the first cell of group `col` holding `name`; the cells below move up. False when the
// group has no such product.
bool removeProduct(StringGrid& grid, int col, const QString& name);

} // namespace torgal::pricelist
