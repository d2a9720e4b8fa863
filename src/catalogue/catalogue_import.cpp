#include "catalogue/catalogue_import.h"

#include "catalogue/barcodes.h"
#include "data/errors.h"
#include "data/formats.h"
#include "sheet/sheet_link.h"

#include <QHash>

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

namespace {

// A source record's barcode in its stored form; empty stays empty. TableError naming the record
// (from 1, as the seller counts) for a code that is no barcode or that another product has.
QString importedBarcode(const StringGrid& catalogue, ImportMode mode, const QString& text, int record,
                        QHash<QString, int>& seen) {
    if (text.trimmed().isEmpty())
        return {};
    const QString where =
        QStringLiteral("Импорт остановлен, справочник не изменен. Запись %1 источника: ").arg(record + 1);
    const QString why = barcodes::problem(text);
    if (!why.isEmpty())
        throw TableError(where + why);
    const QString digits = barcodes::normalized(text);
    if (seen.contains(digits))
        throw TableError(where + QStringLiteral("штрихкод %1 уже есть в записи %2").arg(digits).arg(seen[digits] + 1));
    if (mode == ImportMode::Append) {
        const int owner = barcodes::findRow(catalogue, digits);
        if (owner >= 1)
            throw TableError(
                where + QStringLiteral("штрихкод %1 уже есть у товара «%2» (код %3)")
                            .arg(digits, catalogue.cell(catcol::Name, owner), catalogue.cell(catcol::Code, owner)));
    }
    seen.insert(digits, record);
    return digits;
}

} // namespace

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
    QHash<QString, int> barcodeRecord; // the source's barcodes so far, with their records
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
            } else if (m == ImportBarcode && f >= 0) {
                texts[col] = importedBarcode(catalogue, mode, source.text(r, f), r, barcodeRecord);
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
