#include "catalogue/catalogue_import.h"

#include "catalogue/barcodes.h"
#include "data/atomic_file.h"
#include "data/base_tables.h"
#include "data/codec.h"
#include "data/errors.h"
#include "data/formats.h"
#include "sheet/sheet_link.h"
#include "sheet/sheet_table.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <vector>

namespace torgal::catalogue {

QString noNameFieldText() { return QStringLiteral("Не выбрано поле для наименования товара!!!"); }

QString importQuestion(ImportMode mode) {
    if (mode == ImportMode::Append)
        return QStringLiteral("Импортировать с добавлением данных?");
    return QStringLiteral("Импортировать с заменой данных?\r"
                          "(Все уже существующие товары в справочнике будут удалены!!!)");
}

QString importDoneText(bool priceError, const QStringList& notes) {
    QString text = priceError ? QStringLiteral("Данные импортированы.\rОбнаружена ошибка при копировании цен!!!")
                              : QStringLiteral("Данные успешно импортированы!");
    if (notes.isEmpty())
        return text;
    constexpr int kShown = 20;
    text += QStringLiteral("\rНе все тексты записаны как есть:");
    for (int i = 0; i < std::min<int>(kShown, int(notes.size())); ++i)
        text += u'\r' + notes[i];
    if (notes.size() > kShown)
        text += QStringLiteral("\r… и еще %1").arg(notes.size() - kShown);
    return text;
}

namespace {

// The width of the catalogue field a column is stored in.
int storedWidth(int column) {
    static const std::pair<int, const char*> fieldOf[] = {{catcol::Name, "NAIM"},      {catcol::TagName1, "Naim1"},
                                                          {catcol::TagName2, "Naim2"}, {catcol::Unit, "Kol"},
                                                          {catcol::Capacity, "Emc"},   {catcol::Maker, "MadeIn"}};
    static const QList<FieldDef> defs = tables::catalogueFields();
    for (const auto& [col, name] : fieldOf)
        if (col == column)
            for (const FieldDef& d : defs)
                if (d.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return d.width;
    return 0;
}

bool outsideCodePage(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c != u'?' && cp1251::encodeChar(c) == '?'; });
}

} // namespace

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
                const int width = storedWidth(col);
                if (outsideCodePage(texts[col]))
                    result.notes << QStringLiteral("%1: «%2» — знаки вне кодировки Windows-1251 заменятся на «?»")
                                        .arg(source.where(r), texts[col]);
                if (width > 0 && texts[col].size() > width)
                    result.notes << QStringLiteral("%1: «%2» — длиннее %3 знаков, будет обрезано")
                                        .arg(source.where(r), texts[col])
                                        .arg(width);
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
                 const StringGrid* sheet, bool withBarcodes) {
    // A refused barcode stops the import before anything is written.
    barcodes::checkAll(catalogue);
    const QString dir = QFileInfo(spr.path()).absolutePath();
    FileGroup group(dir);
    SaveCatalogue(spr, catalogue, lastCode);
    if (withBarcodes)
        barcodes::save(dir, catalogue);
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
