#pragma once
// A catalogue grid holding the columns the price tags and price lists read, for the printing tests.

#include "catalogue/catalogue_table.h"
#include "data/string_grid.h"

#include <QString>
#include <vector>

namespace torgal::test {

// One product: its mark (copies of its tag), price and the texts of its tag.
struct TagRow {
    QString mark, price, naim1, naim2, kol, emc, madeIn, dop;
};

// The catalogue with one row per product, numbered from 1 and named "Товар N".
inline StringGrid tagCatalogueGrid(const std::vector<TagRow>& rows) {
    StringGrid grid;
    catalogue::shapeCatalogueGrid(grid);
    grid.setRowCount(int(rows.size()) + 1);
    for (int i = 0; i < int(rows.size()); ++i) {
        const TagRow& p = rows[std::size_t(i)];
        const int r = i + 1;
        grid.setCell(0, r, QString::number(r));
        grid.setCell(1, r, QStringLiteral("Товар ") + QString::number(r));
        grid.setCell(2, r, p.mark);
        grid.setCell(3, r, p.price);
        grid.setCell(4, r, p.naim1);
        grid.setCell(5, r, p.naim2);
        grid.setCell(6, r, p.kol);
        grid.setCell(7, r, p.emc);
        grid.setCell(8, r, p.madeIn);
        grid.setCell(9, r, p.dop);
    }
    return grid;
}

} // namespace torgal::test
