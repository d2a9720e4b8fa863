#pragma once
// The contents the crash test's helper saves, generation by generation, and their reading back:
// the test knows from a table alone which generation it holds and whether it holds it whole.
// Every product code is generation * 1000 + row, so the first code names the generation.

#include "catalogue/catalogue_table.h"
#include "data/dbf_table.h"
#include "data/string_grid.h"
#include "sheet/sheet_table.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace torgal::crash {

inline constexpr qint64 kCodeStep = 1000;

inline int sheetRows(qint64 g) { return 20 + int((g * 7) % 25); }
inline int catalogueRows(qint64 g) { return sheetRows(g) + 5; } // every sheet code is in the catalogue
inline qint64 code(qint64 g, int row) { return g * kCodeStep + row; }
// Names vary with the generation, so the index keys change order from one generation to the next.
inline QString name(qint64 g, int row) { return QStringLiteral("Товар %1 пок. %2").arg((row * 37 + g) % 97).arg(g); }
inline QString price(qint64 g, int row) { return QStringLiteral("%1,%2").arg(row + g % 13).arg(row % 4 * 25); }

// The grid of the catalogue editor for generation g.
inline void fillCatalogue(StringGrid& grid, qint64 g) {
    catalogue::shapeCatalogueGrid(grid);
    const int n = catalogueRows(g);
    grid.setRowCount(n + 1);
    grid.setFixedRows(1);
    for (int r = 1; r <= n; ++r) {
        QStringList t(catcol::Count);
        t[catcol::Code] = QString::number(code(g, r));
        t[catcol::Name] = name(g, r);
        t[catcol::Price] = price(g, r);
        t[catcol::Unit] = QStringLiteral("шт");
        grid.setRowTexts(r, t);
    }
}

// The stock sheet grid for generation g: numbers derived from the row and the generation.
// The outgoing columns (P13, P14) stay 0: the oldest layout lacks them, and its upgrade adds them as 0.
inline long double sheetNumber(qint64 g, int row, int col) {
    if (col == sheet::ColOutgoingQty || col == sheet::ColOutgoingSum)
        return 0;
    return (row * 3 + col + g % 11) % 50 + (sheet::isMoneyColumn(col) ? 0.25L : 0.0L);
}
inline void fillSheet(StringGrid& grid, qint64 g) {
    sheet::shapeSheetGrid(grid);
    const int n = sheetRows(g);
    grid.setRowCount(n + 1);
    for (int r = 1; r <= n; ++r) {
        sheet::setEmptyProductRow(grid, r);
        grid.setCell(sheet::ColName, r, name(g, r));
        grid.setCell(sheet::ColCode, r, QString::number(code(g, r)));
        for (int c = sheet::ColOpeningQty; c <= sheet::ColRemainderSum; ++c) {
            const long double v = sheetNumber(g, r, c);
            grid.setCell(c, r, QString::number(double(v), 'f', 2).replace(u'.', u','));
        }
        for (int c : {int(sheet::ColPostedIn), int(sheet::ColPostedOut)})
            grid.setCell(c, r, QString::number(r % 5));
    }
}

// What a table holds: its generation, or a text saying what is wrong with it.
struct Found {
    std::optional<qint64> generation;
    bool oldLayout = false;
    QString problem;
};

// Reads SPR (the current layout or the 10-field one) and compares every record with the
// generation its first code names.
inline Found readCatalogue(const QString& dir) {
    Found found;
    try {
        DbfTable t;
        t.open(dir, QStringLiteral("SPR.DBF"));
        found.oldLayout = t.fieldIndex("DopPrice") < 0;
        t.first();
        if (t.eof())
            return {std::nullopt, false, QStringLiteral("SPR без записей")};
        const qint64 g = t.asInteger("KOD") / kCodeStep;
        if (t.recordCount() != catalogueRows(g))
            return {g, found.oldLayout,
                    QStringLiteral("SPR: %1 записей, у поколения %2 их %3")
                        .arg(t.recordCount())
                        .arg(g)
                        .arg(catalogueRows(g))};
        int r = 1;
        for (t.first(); !t.eof(); t.next(), ++r)
            if (t.asInteger("KOD") != code(g, r) || t.asString("NAIM") != name(g, r) ||
                t.asString("Price") != price(g, r) || t.asString("Kol") != QStringLiteral("шт"))
                return {g, found.oldLayout, QStringLiteral("SPR: запись %1 не из поколения %2").arg(r).arg(g)};
        found.generation = g;
    } catch (const std::exception& e) {
        found.problem = QStringLiteral("SPR не читается: ") + QString::fromUtf8(e.what());
    }
    return found;
}

// Reads 1.DBF (the current layout or the 13-field one) the same way.
inline Found readSheet(const QString& dir) {
    static const char* const numeric[] = {"P2", "P5", "P4", "P6", "P8", "P13", "P14", "P9", "P10", "P11", "P12"};
    Found found;
    try {
        DbfTable t;
        t.open(dir, QStringLiteral("1.DBF"));
        found.oldLayout = t.fieldIndex("TNaim") < 0;
        t.first();
        if (t.eof())
            return {std::nullopt, false, QStringLiteral("1.DBF без записей")};
        const qint64 g = t.asInteger("KOD") / kCodeStep;
        if (t.recordCount() != sheetRows(g))
            return {g, found.oldLayout,
                    QStringLiteral("1.DBF: %1 записей, у поколения %2 их %3")
                        .arg(t.recordCount())
                        .arg(g)
                        .arg(sheetRows(g))};
        int r = 1;
        for (t.first(); !t.eof(); t.next(), ++r) {
            bool same = t.asInteger("KOD") == code(g, r) && t.asInteger("P6P") == r % 5 && t.asInteger("P3") == r % 5;
            if (!found.oldLayout)
                same = same && t.asString("TNaim") == name(g, r);
            for (int c = 0; c < 11 && same; ++c) {
                if (t.fieldIndex(numeric[c]) < 0) // P13 and P14 are missing from the oldest layout
                    continue;
                const long double want = sheetNumber(g, r, c + 1);
                same = qAbs(t.asFloat(numeric[c]) - want) < 1e-9L;
            }
            if (!same)
                return {g, found.oldLayout, QStringLiteral("1.DBF: запись %1 не из поколения %2").arg(r).arg(g)};
        }
        found.generation = g;
    } catch (const std::exception& e) {
        found.problem = QStringLiteral("1.DBF не читается: ") + QString::fromUtf8(e.what());
    }
    return found;
}

} // namespace torgal::crash
