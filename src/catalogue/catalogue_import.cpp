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
#include <unordered_map>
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

bool outsideCodePage(const QString& text) { return !cp1251::encodable(text); }

// A barcode in its stored form (8 or 13 digits) as one number, its length in the lowest digit,
// so that "00000017" and "0000000000017" stay apart.
qint64 barcodeKey(const QString& digits) {
    qint64 key = 0;
    for (QChar c : digits)
        key = key * 10 + (c.unicode() - u'0');
    return key * 16 + digits.size();
}

// The catalogue's barcodes with the first product row carrying each, as barcodes::findRow finds
// them, gathered once for an appending import.
QHash<QString, int> barcodeOwners(const StringGrid& catalogue) {
    QHash<QString, int> owners;
    for (int r = 1; r < catalogue.rowCount(); ++r) {
        if (catalogue.cell(catcol::Barcode, r).isEmpty() && catalogue.cell(catcol::MoreBarcodes, r).isEmpty())
            continue;
        for (const QString& digits : barcodes::of(catalogue, r))
            if (!owners.contains(digits))
                owners.insert(digits, r);
    }
    return owners;
}

// Reads the source's records one at a time into catalogue rows, with the checks and notes of the
// import: the rules of importCatalogue in one place, for the working copy and for the base.
class RecordReader {
public:
    RecordReader(const ImportSource& source, const ImportMapping& mapping, ImportResult& result)
        : source_(source), result_(result) {
        if (!namesNameField(source, mapping))
            throw TableError(noNameFieldText());
        for (int m = 0; m < kImportFieldCount; ++m) {
            fieldOf_[size_t(m)] = source.fieldIndex(mapping[size_t(m)]);
            width_[size_t(m)] = storedWidth(kImportColumns[size_t(m)]);
        }
        if (fieldOf_[ImportBarcode] >= 0)
            seen_.reserve(source.recordCount());
    }

    bool readsBarcodes() const { return fieldOf_[ImportBarcode] >= 0; }

    // Record `r` as a catalogue row with code `code`: `texts` gets catcol::Count texts. A barcode
    // the catalogue has already is looked up in `owners` (text → row of `catalogue`) when given.
    void read(int r, qint64 code, QStringList& texts, const StringGrid* catalogue = nullptr,
              const QHash<QString, int>* owners = nullptr) {
        texts.resize(catcol::Count);
        for (QString& t : texts)
            t.clear();
        texts[catcol::Code] = fmt::integer(code);
        for (int m = 0; m < kImportFieldCount; ++m) {
            const int f = fieldOf_[size_t(m)];
            const int col = kImportColumns[size_t(m)];
            if (m == ImportPrice) {
                long double price = 0;
                if (f >= 0) {
                    try {
                        price = source_.number(r, f);
                    } catch (const Error&) {
                        price = 0;
                        result_.priceError = true;
                    }
                }
                texts[col] = fmt::fixed(price, 2, 8);
            } else if (m == ImportBarcode && f >= 0) {
                texts[col] = barcode(source_.text(r, f), r, catalogue, owners);
            } else if (f >= 0) {
                texts[col] = source_.text(r, f);
                const int width = width_[size_t(m)];
                if (outsideCodePage(texts[col]))
                    result_.notes << QStringLiteral("%1: «%2» — знаки вне кодировки Windows-1251 заменятся на «?»")
                                         .arg(source_.where(r), texts[col]);
                if (width > 0 && texts[col].size() > width)
                    result_.notes << QStringLiteral("%1: «%2» — длиннее %3 знаков, будет обрезано")
                                         .arg(source_.where(r), texts[col])
                                         .arg(width);
            }
        }
    }

private:
    // A source record's barcode in its stored form; empty stays empty. TableError naming the
    // record (from 1, as the seller counts) for a code that is no barcode or that another product
    // has: an earlier record, or (through `owners`) a product of the catalogue.
    QString barcode(const QString& text, int record, const StringGrid* catalogue, const QHash<QString, int>* owners) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return {};
        const auto refuse = [record](const QString& why) {
            return TableError(
                QStringLiteral("Импорт остановлен, справочник не изменен. Запись %1 источника: ").arg(record + 1) +
                why);
        };
        QString digits;
        try {
            digits = barcodes::normalized(trimmed);
        } catch (const ConversionError& e) {
            throw refuse(e.text());
        }
        const auto [earlier, fresh] = seen_.try_emplace(barcodeKey(digits), record);
        if (!fresh)
            throw refuse(QStringLiteral("штрихкод %1 уже есть в записи %2").arg(digits).arg(earlier->second + 1));
        if (catalogue && owners) {
            const int owner = owners->value(digits, -1);
            if (owner >= 1)
                throw refuse(
                    QStringLiteral("штрихкод %1 уже есть у товара «%2» (код %3)")
                        .arg(digits, catalogue->cell(catcol::Name, owner), catalogue->cell(catcol::Code, owner)));
        }
        return digits;
    }

    const ImportSource& source_;
    ImportResult& result_;
    std::array<int, kImportFieldCount> fieldOf_{};
    std::array<int, kImportFieldCount> width_{};
    std::unordered_map<qint64, int> seen_; // the source's barcodes so far, with their records
};

} // namespace

bool namesNameField(const ImportSource& source, const ImportMapping& mapping) {
    return source.fieldIndex(mapping[ImportName]) >= 0;
}

ImportResult importCatalogue(StringGrid& catalogue, const ImportSource& source, const ImportMapping& mapping,
                             ImportMode mode) {
    ImportResult result;
    RecordReader reader(source, mapping, result);
    qint64 c = 0;
    int firstRow = 1;
    QHash<QString, int> owners;
    if (mode == ImportMode::Append) {
        firstRow = catalogue.rowCount();
        if (!fmt::tryToInteger(catalogue.cell(catcol::Code, catalogue.rowCount() - 1), c))
            c = catalogue.rowCount() + 1000;
        if (reader.readsBarcodes())
            owners = barcodeOwners(catalogue);
    }

    // Every record is read first: the working copy changes only when the whole source was read.
    const int n = source.recordCount();
    std::vector<QStringList> rows(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        reader.read(r, c + 1 + r, rows[size_t(r)], mode == ImportMode::Append ? &catalogue : nullptr, &owners);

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

ImportResult importReplacing(const QString& baseDir, std::unique_ptr<ImportSource> source, const ImportMapping& mapping,
                             DbfTable* sheetTable, const StringGrid* sheet, bool withBarcodes,
                             const std::function<void(DbfTable&)>& withOldCatalogue) {
    ImportResult result;
    auto reader = std::make_unique<RecordReader>(*source, mapping, result);
    DbfTable spr; // dropped unwritten on any failure
    spr.open(baseDir, tables::kCatalogue);
    // The old records are in memory now, and the file is read no more: its cached copy would only
    // hold memory the new catalogue is written through.
    forgetCachedContents(spr.path());
    upgradeCatalogue(spr);
    if (withOldCatalogue)
        withOldCatalogue(spr);
    const QString dir = QFileInfo(spr.path()).absolutePath();
    // SHK.DBF is read (and so checked) before anything changes, as loading the catalogue would.
    const QList<barcodes::Record> stored = withBarcodes ? barcodes::read(dir) : QList<barcodes::Record>();
    const FieldDef barcodeCode = barcodes::tableFields().first();

    // Record k of SPR is made from source record k at once; the table reaches the disk only when
    // every record was read and checked.
    const int n = source->recordCount();
    QList<barcodes::Record> wanted;
    CatalogueWriter writer(spr);
    // The codes are 1 .. n, so the first that does not fit KOD is found without trying them all.
    if (n > 0 && !DbfTable::fieldFits(writer.codeField(), qint64(n))) {
        qint64 low = 1, high = n; // high never fits
        while (low < high) {
            const qint64 mid = low + (high - low) / 2;
            if (DbfTable::fieldFits(writer.codeField(), mid))
                low = mid + 1;
            else
                high = mid;
        }
        writer.checkCode(high, int(high));
    }
    const bool barcodeCodesFit = DbfTable::fieldFits(barcodeCode, qint64(n));
    QStringList texts;
    for (int r = 0; r < n; ++r) {
        const qint64 code = r + 1;
        reader->read(r, code, texts);
        const QString& digits = texts[catcol::Barcode];
        if (!digits.isEmpty()) {
            if (!barcodeCodesFit && !DbfTable::fieldFits(barcodeCode, code))
                throw TableError(barcodes::codeTooWideText(texts[catcol::Name], texts[catcol::Code]));
            wanted << barcodes::Record{code, digits};
        }
        writer.put(r, code, texts);
    }
    writer.finish(n);
    // The list and the reader's lookup table are done with: their memory is free for the writing.
    reader.reset();
    source.reset();

    FileGroup group(dir);
    spr.flush();
    spr.close();
    if (withBarcodes)
        barcodes::saveRecords(dir, wanted, &stored);
    if (sheetTable && sheet)
        SaveSheet(*sheetTable, *sheet);
    group.commit();
    result.rows = n;
    result.firstCode = 1;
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
