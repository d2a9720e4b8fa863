/*
 * Copies table SPR into the catalogue editor's grid and back, first bringing an older SPR to the
 * current layout or rebuilding a stale production index, and matches the catalogue with the stock
 * sheet by exact code texts. LoadCatalogue and CatalogueWriter both find their fields through
 * SprFields, whose text indices follow kTextFields, so record field i always lands in the same
 * grid column. SaveCatalogue checks every code before sortByCode reorders the grid, then
 * overwrites records in place, appending or trimming at the end. The transfers into the sheet
 * first refresh the in-sheet flag with markInSheet, then recount the sheet through its SheetLink.
 */
#include "catalogue/catalogue_table.h"

#include "data/base_tables.h"
#include "data/errors.h"
#include "data/formats.h"
#include "data/mdx_index.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <limits>
#include <numeric>

namespace torgal::catalogue {

namespace {

// The text fields of SPR and the grid column each fills, in field order.
struct TextField {
    const char* name;
    int col;
};
// The order here fixes the indices of SprFields::text and CatalogueWriter::text_; DopPrice must
// stay last, because upgradeCatalogue skips the last entry when it may not exist yet.
constexpr TextField kTextFields[] = {
    {"NAIM", catcol::Name},      {"Label", catcol::Mark},  {"Naim1", catcol::TagName1},
    {"Naim2", catcol::TagName2}, {"Kol", catcol::Unit},    {"Emc", catcol::Capacity},
    {"MadeIn", catcol::Maker},   {"Price", catcol::Price}, {"DopPrice", catcol::ExtraPrice}};
constexpr int kTextCount = int(std::size(kTextFields));

// Widths of the current layout's text fields (DopPrice keeps whatever it has).
struct Width {
    const char* name;
    int width;
};
// Applied only when NAIM is narrower than 80, and only as a minimum: a field already wider keeps
// its width.
constexpr Width kCurrentWidths[] = {{"NAIM", 80}, {"Label", 20}, {"Naim1", 80},  {"Naim2", 80},
                                    {"Kol", 60},  {"Emc", 60},   {"MadeIn", 60}, {"Price", 40}};

QString fileLabel(const DbfTable& table) { return QDir::toNativeSeparators(table.path()); }

bool sameName(const QString& a, const char* b) { return a.compare(QLatin1StringView(b), Qt::CaseInsensitive) == 0; }

// Field indices of an open SPR, looked up once.
struct SprFields {
    int razd = -1;
    int kod = -1;
    std::array<int, kTextCount> text{};

    // RAZD is optional (-1 when absent, and then never written), while KOD and all nine texts go
    // through requireField and so stop construction when missing.
    explicit SprFields(const DbfTable& spr) {
        razd = spr.fieldIndex(QLatin1StringView("RAZD"));
        kod = spr.requireField("KOD");
        for (int i = 0; i < kTextCount; ++i)
            text[size_t(i)] = spr.requireField(kTextFields[i].name);
    }
};

// A save interrupted between the table's rename and the index's leaves the old table's index
// beside the new table, and other dBase programs would read through it. One pass over the keys
// at every load finds that; only then is the index rebuilt (with the table, whose records stay).
void repairIndex(DbfTable& spr) {
    // Nothing is checked when the table has no production index or either file cannot be opened.
    const QString index = findProductionIndex(spr.path());
    QFile table(spr.path()), mdx(index);
    if (index.isEmpty() || !table.open(QIODevice::ReadOnly) || !mdx.open(QIODevice::ReadOnly))
        return;
    const QByteArray dbf = table.readAll();
    // The index is compared only when the header reaches byte 28 and that byte is non-zero; a
    // mismatch rewrites the table, which rebuilds the index with the records kept.
    if (dbf.size() > 28 && dbf[28] != 0 && !mdxMatchesTable(mdx.readAll(), dbf))
        spr.rewrite();
}

} // namespace

void shapeCatalogueGrid(StringGrid& grid) {
    grid.setColCount(catcol::Count);
    // Keeps at least one row below the heading so that fixing row 0 takes effect; LoadCatalogue
    // then sets the real row count.
    if (grid.rowCount() < 2)
        grid.setRowCount(2);
    grid.setFixedCols(0);
    grid.setFixedRows(1);
    for (int c = 0; c < catcol::Count; ++c) {
        grid.setColWidth(c, kColumnWidths[size_t(c)]);
        grid.setCell(c, 0, QString::fromUtf16(kHeadings[size_t(c)]));
    }
    grid.setRowHeight(0, 18);
}

bool upgradeCatalogue(DbfTable& spr) {
    QList<FieldDef> layout = spr.fieldDefs();
    const int naim = spr.requireField("NAIM");
    // Only a table of exactly ten fields gains DopPrice, so a layout with other extra fields is
    // not extended.
    const bool addExtraPrice = layout.size() == 10 && spr.fieldIndex(QLatin1StringView("DopPrice")) < 0;
    const bool widen = layout[naim].width < 80;
    if (!addExtraPrice && !widen)
        return false;
    if (addExtraPrice)
        layout << fields::text(QStringLiteral("DopPrice"), 30);
    if (widen) {
        for (const Width& w : kCurrentWidths)
            for (FieldDef& f : layout)
                if (sameName(f.name, w.name) && f.type == FieldType::Character)
                    f.width = std::max(f.width, w.width);
    }
    // Checks the needed fields before the table is rebuilt, so a missing field throws while the
    // old table is still untouched.
    for (int i = 0; i < kTextCount - 1; ++i) // DopPrice may be new
        spr.requireField(kTextFields[i].name);
    spr.requireField("KOD");
    for (FieldDef& f : layout)
        f = fields::creatable(f);
    // Every record in order with RAZD = 1, the texts and KOD copied by name, and the production
    // index carried; an interrupted upgrade leaves the old table, which is simply upgraded again.
    const int razd = spr.fieldIndex(QLatin1StringView("RAZD"));
    // The callback runs for each rebuilt record and sets RAZD to 1 when the field exists.
    spr.restructure(layout, tables::catalogueIndexes(), [razd](DbfTable& fresh, int) {
        if (razd >= 0)
            fresh.setField(razd, 1);
    });
    return true;
}

void LoadCatalogue(DbfTable& spr, StringGrid& grid) {
    if (!upgradeCatalogue(spr))
        repairIndex(spr);
    const SprFields f(spr);
    const int records = spr.recordCount();

    grid.beginUpdate();
    shapeCatalogueGrid(grid);
    // One grid row per record plus the heading: 3 records give rows 0 .. 3, an empty table gives
    // the heading alone.
    grid.setRowCount(records + 1);
    grid.setFixedRows(1); // a heading-only grid has no fixed row
    QStringList texts;
    int row = 1;
    for (spr.first(); !spr.eof(); spr.next(), ++row) {
        texts.clear();
        texts.resize(catcol::Count);
        texts[catcol::Code] = spr.asString(f.kod);
        for (int i = 0; i < kTextCount; ++i)
            texts[kTextFields[i].col] = spr.asString(f.text[size_t(i)]);
        grid.setRowTexts(row, texts);
    }
    grid.endUpdate();
}

// Stops at the first code that is not a whole number; for codes "7", "x" the error names row 2 and
// text "x".
QList<qint64> codeValues(const StringGrid& grid) {
    QList<qint64> codes;
    const int n = grid.rowCount();
    codes.reserve(std::max(0, n - 1));
    for (int r = 1; r < n; ++r) {
        qint64 v = 0;
        const QString text = grid.cell(catcol::Code, r);
        if (!fmt::tryToInteger(text, v))
            throw ConversionError(
                QStringLiteral("Код товара '%1' в строке %2 справочника не является целым числом").arg(text).arg(r));
        codes << v;
    }
    return codes;
}

int sortByCode(StringGrid& grid, int follow) {
    const QList<qint64> codes = codeValues(grid);
    const int n = int(codes.size());
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // The sort runs over row indices, so `order[i]` is the old index of the row that goes to
    // position i; equal codes keep their order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return codes[a] < codes[b]; });

    int followed = follow;
    bool moved = false;
    for (int i = 0; i < n && !moved; ++i)
        moved = order[size_t(i)] != i;
    if (!moved)
        return followed;

    QList<QStringList> rows;
    rows.reserve(n);
    // All rows are copied first, because writing row i + 1 could overwrite a row still to be
    // moved.
    for (int r = 1; r <= n; ++r)
        rows << grid.rowTexts(r);
    grid.beginUpdate();
    for (int i = 0; i < n; ++i) {
        const int from = order[size_t(i)];
        grid.setRowTexts(i + 1, rows[from]);
        // Example: codes 5, 2, 9 give order 1, 0, 2; with `follow` 1 (code 5), i = 1 has from = 0,
        // so the result is 2.
        if (from + 1 == follow)
            followed = i + 1;
    }
    grid.endUpdate();
    return followed;
}

void SaveCatalogue(DbfTable& spr, StringGrid& grid, const QString& lastCode) {
    // Everything that can fail is checked before the grid or the table changes.
    CatalogueWriter writer(spr);
    // Codes are checked in the unsorted order, so an error names the row as the user sees it, and
    // a ConversionError or TableError here leaves grid and table as they were.
    const QList<qint64> unsorted = codeValues(grid);
    for (int i = 0; i < unsorted.size(); ++i)
        writer.checkCode(unsorted[i], i + 1);

    int current = sortByCode(grid, grid.row());
    const int n = grid.rowCount() - 1;
    if (!lastCode.isEmpty())
        for (int r = 1; r <= n; ++r)
            if (grid.cell(catcol::Code, r) == lastCode) {
                current = r;
                break;
            }
    // A heading-only grid has no product row to make current.
    if (n > 0)
        grid.setCurrent(grid.col(), current);
    // Read again after sorting, so that codes[r - 1] belongs to row r.
    const QList<qint64> codes = codeValues(grid);

    for (int r = 1; r <= n; ++r)
        writer.put(r - 1, codes[r - 1], grid.rowTexts(r));
    writer.finish(n);
    spr.flush();
}

CatalogueWriter::CatalogueWriter(DbfTable& spr) : spr_(spr) {
    static_assert(std::tuple_size_v<decltype(text_)> == kTextCount);
    const SprFields f(spr);
    razd_ = f.razd;
    kod_ = f.kod;
    text_ = f.text;
    // A copy of KOD's definition, so checkCode can test a code without touching the table.
    kodDef_ = spr.fieldDefs()[kod_];
}

void CatalogueWriter::checkCode(qint64 code, int row) const {
    if (!DbfTable::fieldFits(kodDef_, code))
        throw TableError(QStringLiteral("Код товара %1 в строке %2 справочника не помещается в поле %3 таблицы %4")
                             .arg(code)
                             .arg(row)
                             .arg(kodDef_.name, fileLabel(spr_)));
}

void CatalogueWriter::put(int record, qint64 code, const QStringList& texts) {
    if (record == spr_.recordCount()) {
        spr_.append();
        if (razd_ >= 0)
            spr_.setField(razd_, 1);
    } else {
        spr_.moveTo(record);
    }
    spr_.edit();
    spr_.setField(kod_, code);
    for (int i = 0; i < kTextCount; ++i) {
        const int col = kTextFields[i].col;
        // A `texts` list shorter than the field's column gives that field an empty text.
        spr_.setText(text_[size_t(i)], col < texts.size() ? texts[col] : QString());
    }
    spr_.post();
}

void CatalogueWriter::finish(int count) {
    // Deletes from the end one record at a time until exactly `count` remain; a table already that
    // short is left as it is.
    while (spr_.recordCount() > count) {
        spr_.last();
        spr_.remove();
    }
}

QSet<QString> sheetCodes(const StringGrid& sheet) {
    QSet<QString> codes;
    const int n = sheet.rowCount();
    // Duplicate sheet codes collapse into one entry; the heading row 0 is skipped.
    codes.reserve(n);
    for (int r = 1; r < n; ++r)
        codes.insert(sheet.cell(sheetcol::Code, r));
    return codes;
}

int markInSheet(StringGrid& catalogue, const StringGrid& sheet) {
    const QSet<QString> codes = sheetCodes(sheet);
    const QString flag = QStringLiteral("1");
    int flagged = 0;
    catalogue.beginUpdate();
    for (int r = 1; r < catalogue.rowCount(); ++r) {
        const bool in = codes.contains(catalogue.cell(catcol::Code, r));
        catalogue.setCell(catcol::InSheet, r, in ? flag : QString());
        // The bool adds 1 for each flagged product.
        flagged += in;
    }
    catalogue.endUpdate();
    return flagged;
}

int countCode(const StringGrid& grid, const QString& code) {
    int count = 0;
    for (int r = 1; r < grid.rowCount(); ++r)
        count += grid.cell(catcol::Code, r) == code;
    return count;
}

QString nextCode(const StringGrid& grid, const QString& after, int exceptRow) {
    qint64 base = 0;
    // A maximal `after` counts as no base, so base + 1 cannot overflow.
    const bool haveBase = fmt::tryToInteger(after, base) && base < std::numeric_limits<qint64>::max();
    bool taken = false;
    bool any = false;
    qint64 max = 0;
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (r == exceptRow)
            continue;
        qint64 v = 0;
        if (!fmt::tryToInteger(grid.cell(catcol::Code, r), v))
            continue;
        // Codes that are no whole number are skipped both for this test and for the maximum.
        if (haveBase && v == base + 1)
            taken = true;
        if (!any || v > max)
            max = v;
        any = true;
    }
    if (haveBase && !taken)
        return fmt::integer(base + 1);
    // Example: after "41" with codes 41 and 43 present gives "42"; with 42 present too, 43 + 1 =
    // "44". Negative maxima count as 0, so only negative codes give "1".
    return fmt::integer(any && max < std::numeric_limits<qint64>::max() ? std::max<qint64>(max, 0) + 1 : 1);
}

namespace {

void recountSheet(const SheetLink& sheet) {
    const int n = sheet.grid->rowCount();
    // Without recountRow only the totals are refreshed.
    if (sheet.recountRow)
        for (int r = 1; r < n; ++r) {
            try {
                sheet.recountRow(r);
            } catch (const ConversionError&) {
                // a row holding no number keeps its texts, as everywhere in the sheet
            }
        }
    sheet.refreshTotals();
}

bool isNumber(const QString& text) {
    long double v = 0;
    return fmt::tryToNumber(text, v);
}

} // namespace

int transferPrices(StringGrid& catalogue, const SheetLink& sheet) {
    StringGrid& grid = *sheet.grid;
    markInSheet(catalogue, grid);
    QHash<QString, int> firstRow;
    firstRow.reserve(grid.rowCount());
    // Scanning upward lets the first sheet row of each code overwrite later ones in the map.
    for (int r = grid.rowCount() - 1; r >= 1; --r) // from the end, so the first row of a code wins
        firstRow[grid.cell(sheetcol::Code, r)] = r;

    int changed = 0;
    for (int r = 1; r < catalogue.rowCount(); ++r) {
        if (catalogue.cell(catcol::InSheet, r) != QLatin1String("1"))
            continue;
        const int row = firstRow.value(catalogue.cell(catcol::Code, r), -1);
        const QString price = catalogue.cell(catcol::Price, r);
        // -1 marks a code with no sheet row; a price that is no number is left out of the sheet.
        if (row < 1 || !isNumber(price))
            continue;
        grid.setCell(sheetcol::Price, row, price);
        ++changed;
    }
    recountSheet(sheet);
    if (sheet.setModified)
        sheet.setModified();
    return changed;
}

int transferProducts(StringGrid& catalogue, const SheetLink& sheet) {
    StringGrid& grid = *sheet.grid;
    markInSheet(catalogue, grid);
    QList<int> missing;
    for (int r = 1; r < catalogue.rowCount(); ++r)
        if (catalogue.cell(catcol::InSheet, r).isEmpty())
            missing << r;

    if (!missing.isEmpty()) {
        const QString zero = QStringLiteral("0");
        const QString flag = QStringLiteral("1");
        // New rows go after the last existing sheet row, in catalogue order.
        int row = grid.rowCount();
        grid.beginUpdate();
        grid.setRowCount(row + int(missing.size()));
        for (int r : missing) {
            if (!isNumber(catalogue.cell(catcol::Price, r)))
                catalogue.setCell(catcol::Price, r, fmt::money(0));
            QStringList texts(sheetcol::Count, zero);
            texts[sheetcol::Name] = catalogue.cell(catcol::Name, r);
            texts[sheetcol::Price] = catalogue.cell(catcol::Price, r);
            texts[sheetcol::Code] = catalogue.cell(catcol::Code, r);
            grid.setRowTexts(row++, texts);
            catalogue.setCell(catcol::InSheet, r, flag);
        }
        // Fixing the heading again after the grid grew, as LoadCatalogue does after setting its
        // row count.
        grid.setFixedRows(1);
        grid.endUpdate();
    }
    recountSheet(sheet);
    if (sheet.setModified)
        sheet.setModified();
    return int(missing.size());
}

int copySheetPrices(const StringGrid& sheet, StringGrid& catalogue) {
    QHash<QString, int> firstRow;
    firstRow.reserve(catalogue.rowCount());
    // Each code maps to its first product; the sheet loop runs forward, so a later sheet row with
    // the same code overwrites an earlier one's price.
    for (int r = catalogue.rowCount() - 1; r >= 1; --r) // from the end: the first product of a code wins
        firstRow[catalogue.cell(catcol::Code, r)] = r;
    int copied = 0;
    for (int r = 1; r < sheet.rowCount(); ++r) {
        const int row = firstRow.value(sheet.cell(sheetcol::Code, r), -1);
        if (row < 1)
            continue;
        catalogue.setCell(catcol::Price, row, sheet.cell(sheetcol::Price, r));
        ++copied;
    }
    return copied;
}

} // namespace torgal::catalogue
