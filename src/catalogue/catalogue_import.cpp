#include "catalogue/catalogue_import.h"

#include "data/atomic_file.h"
#include "data/errors.h"
#include "data/formats.h"
#include "sheet/sheet_link.h"
#include "sheet/sheet_table.h"

#include <QFileInfo>

#include <vector>

namespace torgal::catalogue {

QString noNameFieldText() { return QStringLiteral("Не выбрано поле для наименования товара!!!"); }

QString importQuestion(ImportMode mode) {
    if (mode == ImportMode::Append)
        return QStringLiteral("Импортировать с добавлением данных?");
    return QStringLiteral("Импортировать с заменой данных?\r"
                          "(Все уже существующие товары в справочнике будут удалены!!!)");
}

QString importDoneText(bool priceError) {
    if (priceError)
        return QStringLiteral("Данные импортированы.\rОбнаружена ошибка при копировании цен!!!");
    return QStringLiteral("Данные успешно импортированы!");
}

bool namesNameField(const ImportSource& source, const ImportMapping& mapping) {
    return source.fieldIndex(mapping[ImportName]) >= 0;
}

ImportResult importCatalogue(StringGrid& catalogue, const ImportSource& source, const ImportMapping& mapping,
                             ImportMode mode) {
    if (!namesNameField(source, mapping))
        throw TableError(noNameFieldText());
    std::array<int, kImportFieldCount> fieldOf{};
    for (int m = 0; m < kImportFieldCount; ++m)
        fieldOf[size_t(m)] = source.fieldIndex(mapping[size_t(m)]);

    ImportResult result;
    qint64 c = 0;
    int firstRow = 1;
    if (mode == ImportMode::Append) {
        firstRow = catalogue.rowCount();
        if (!fmt::tryToInteger(catalogue.cell(catcol::Code, catalogue.rowCount() - 1), c))
            c = catalogue.rowCount() + 1000;
    }

    // Every record is read first: the working copy changes only when the whole source was read.
    const int n = source.recordCount();
    std::vector<QStringList> rows(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        QStringList texts(catcol::Count);
        texts[catcol::Code] = fmt::integer(c + 1 + r);
        for (int m = 0; m < kImportFieldCount; ++m) {
            const int f = fieldOf[size_t(m)];
            const int col = kImportColumns[size_t(m)];
            if (m == ImportPrice) {
                long double price = 0;
                if (f >= 0) {
                    try {
                        price = source.number(r, f);
                    } catch (const Error&) {
                        price = 0;
                        result.priceError = true;
                    }
                }
                texts[col] = fmt::fixed(price, 2, 8);
            } else if (f >= 0) {
                texts[col] = source.text(r, f);
            }
        }
        rows[size_t(r)] = std::move(texts);
    }

    catalogue.beginUpdate();
    catalogue.setRowCount(firstRow + n);
    if (catalogue.rowCount() > 1)
        catalogue.setFixedRows(1);
    for (int r = 0; r < n; ++r)
        catalogue.setRowTexts(firstRow + r, rows[size_t(r)]);
    catalogue.endUpdate();

    result.rows = n;
    result.firstCode = c + 1;
    return result;
}

void storeImport(DbfTable& spr, StringGrid& catalogue, const QString& lastCode, DbfTable* sheetTable,
                 const StringGrid* sheet) {
    FileGroup group(QFileInfo(spr.path()).absolutePath());
    SaveCatalogue(spr, catalogue, lastCode);
    if (sheetTable && sheet)
        SaveSheet(*sheetTable, *sheet);
    group.commit();
}

void emptySheetForImport(StringGrid& sheet) {
    sheet.beginUpdate();
    sheet.setRowCount(2);
    sheet.setFixedRows(1);
    QStringList texts(sheetcol::Count, QStringLiteral("0"));
    texts[sheetcol::Name] = QStringLiteral("***");
    sheet.setRowTexts(1, texts);
    sheet.endUpdate();
}

} // namespace torgal::catalogue
