// Writes the seed corpora of the harnesses into the folder given (tests/fuzz/corpus): small
// tables and indexes of every layout the program reads, and INI files, so that the fuzzers start
// from files the readers accept.
//   fuzz_make_corpus tests/fuzz/corpus

#include "fuzz_support.h"

#include "cash/cash_report.h"
#include "data/base_tables.h"
#include "data/codec.h"
#include "data/dbf_table.h"
#include "data/mdx_index.h"
#include "sheet/sheet_report.h"
#include "support/paradox_builder.h"
#include "waybill/waybill_report.h"

#include <QBuffer>
#include <QDate>
#include <QDir>

#include <cstdio>

using namespace torgal;

namespace {

// The corpus folder from the command line; main sets it before any seed is written.
QString out;

// Each harness gets its own subfolder, named after it, holding one file per seed; mkpath makes it
// on first use.
void seed(const QString& harness, const QString& name, const QByteArray& bytes) {
    QDir(out).mkpath(harness);
    fuzz::writeFile(QDir(out).filePath(harness + u'/' + name), bytes);
}

// A table made in a folder of its own from fields and records; returns the folder.
QString make(const QString& folder, const QString& name, const QList<FieldDef>& fields,
             const QList<QList<QVariant>>& records, const QList<IndexDef>& indexes = {}) {
    // Each table is built in its own subfolder of the working folder. Several tables share a file
    // name (SPR.DBF three times, 1.DBF three times), so this keeps them from overwriting one
    // another. Closing before returning leaves the appended records on disk for bytesOf.
    const QString dir = fuzz::file(folder);
    QDir().mkpath(dir);
    DbfTable::create(dir, name, fields, indexes);
    DbfTable t;
    t.open(dir, name);
    for (const QList<QVariant>& r : records)
        t.append(r);
    t.close();
    return dir;
}

// A file the table did not get, such as an index for a table made without indexes, reads as an
// empty array.
QByteArray bytesOf(const QString& dir, const QString& name) { return fuzz::readFile(QDir(dir).filePath(name)); }

// Parts are joined with the same separator fuzz::split cuts at, so the base-load harness gets each
// file back as its own part.
QByteArray joined(const QList<QByteArray>& parts) { return parts.join(QByteArray(fuzz::kSeparator)); }

} // namespace

int main(int argc, char** argv) {
    // Exactly one argument is accepted; anything else prints usage and exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
        return 2;
    }
    out = QString::fromLocal8Bit(argv[1]);

    // The first product fills all ten catalogue values; the other two give only the first three.
    // "Хлеб" appears twice as a name, under two different codes.
    const QList<QList<QVariant>> products = {{1, 1, QStringLiteral("Хлеб"), QStringLiteral("*"), QStringLiteral("Хлеб"),
                                              QString(), QStringLiteral("шт"), QString(), QStringLiteral("Пекарня"),
                                              QStringLiteral("25,50")},
                                             {1, 2, QStringLiteral("Молоко")},
                                             {1, 3, QStringLiteral("Хлеб")}};
    // The catalogue indexes are passed here, so an SPR.MDX is written beside the table; the index
    // seeds and base-load seeds use it.
    const QString spr = make("spr", "SPR.DBF", tables::catalogueFields(), products, tables::catalogueIndexes());
    // Same layout and indexes but no records. Its index therefore does not describe the full
    // table, which is what the stale-index seed pairs it with.
    const QString emptySpr = make("spr0", "SPR.DBF", tables::catalogueFields(), {}, tables::catalogueIndexes());
    // Ten fields built with the field helpers and created with no indexes. Its seeds carry no
    // SPR.MDX part, so the base-load harness removes that file.
    const QList<FieldDef> oldCatalogue = {
        fields::floating("RAZD"),   fields::floating("KOD"),   fields::text("NAIM", 40), fields::text("Label", 10),
        fields::text("Naim1", 40),  fields::text("Naim2", 40), fields::text("Kol", 20),  fields::text("Emc", 20),
        fields::text("MadeIn", 20), fields::text("Price", 20)};
    const QString oldSpr = make("spr10", "SPR.DBF", oldCatalogue, products);

    // Each sheet row gives sixteen values, one for each value of the current layout.
    const QList<QList<QVariant>> sheetRows = {
        {1, 5, 0, QStringLiteral("25,5"), QStringLiteral("127,5"), 2, 0, QStringLiteral("51"), 1,
         QStringLiteral("25,5"), 6, QStringLiteral("153"), 0, 0, QStringLiteral("0"), QStringLiteral("Хлеб")},
        {2, 1, 0, QStringLiteral("60"), QStringLiteral("60"), 0, 0, QStringLiteral("0"), 0, QStringLiteral("0"), 1,
         QStringLiteral("60"), 0, 0, QStringLiteral("0"), QStringLiteral("Молоко")}};
    // The 13- and 15-field layouts both get just the first 13 values of each row.
    QList<QList<QVariant>> rows13;
    for (const QList<QVariant>& r : sheetRows)
        rows13 << r.mid(0, 13);
    const QString sheet = make("sheet", "1.DBF", tables::sheetFields(), sheetRows);
    const QString sheet13 = make("sheet13", "1.DBF", tables::sheetFields13(), rows13);
    const QString sheet15 = make("sheet15", "1.DBF", tables::sheetFields15(), rows13);
    // One field of each helper kind, plus a Float field with width 12 and 3 decimals. The second
    // record leaves every field but the logical one empty, which seeds the null paths of the
    // readers.
    const QString kinds = make("kinds", "K.DBF",
                               {fields::text("T", 10),
                                fields::whole("W"),
                                fields::floating("F"),
                                fields::date("D"),
                                fields::logical("L"),
                                {QStringLiteral("FL"), FieldType::Float, 12, 3}},
                               {{QStringLiteral("текст"), -42, QStringLiteral("3,25"), QDate(2026, 3, 14), true, 1.5},
                                {QString(), QVariant(), QVariant(), QVariant(), false, QVariant()}});

    // The table reader.
    seed("dbf_table", "catalogue", bytesOf(spr, "SPR.DBF"));
    // Only table files are seeded here; the table harness deletes any T.MDX before each run.
    seed("dbf_table", "catalogue-old", bytesOf(oldSpr, "SPR.DBF"));
    seed("dbf_table", "sheet", bytesOf(sheet, "1.DBF"));
    seed("dbf_table", "sheet-13", bytesOf(sheet13, "1.DBF"));
    seed("dbf_table", "kinds", bytesOf(kinds, "K.DBF"));

    // The index reader: the index of the harness's own table, and of an empty one.
    seed("mdx_index", "catalogue", bytesOf(spr, "SPR.MDX"));
    // An index describing no records, for the index reader's empty case.
    seed("mdx_index", "empty", bytesOf(emptySpr, "SPR.MDX"));

    // Loading a base: 1.DBF, SPR.DBF, SPR.MDX.
    seed("base_load", "current", joined({bytesOf(sheet, "1.DBF"), bytesOf(spr, "SPR.DBF"), bytesOf(spr, "SPR.MDX")}));
    // Only two parts, so the harness removes SPR.MDX and loads this catalogue without one.
    seed("base_load", "old-13", joined({bytesOf(sheet13, "1.DBF"), bytesOf(oldSpr, "SPR.DBF")}));
    seed("base_load", "old-15", joined({bytesOf(sheet15, "1.DBF"), bytesOf(spr, "SPR.DBF"), bytesOf(spr, "SPR.MDX")}));
    // The full catalogue paired with the empty catalogue's index, so the index on disk does not
    // match its table.
    seed("base_load", "stale-index",
         joined({bytesOf(sheet, "1.DBF"), bytesOf(spr, "SPR.DBF"), bytesOf(emptySpr, "SPR.MDX")}));

    // The INI reader.
    seed("ini_file", "plain", "[A]\r\nB=1\r\nC= два \r\n\r\n[S]\r\nK=2\r\n");
    // Written as raw escaped bytes rather than UTF-8 text, so the reader meets a file in another
    // encoding.
    seed("ini_file", "cyrillic",
         QByteArray("[\xCE\xEF\xF6\xE8\xE8]\r\n\xCA\xEB\xFE\xF7=\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5\r\n"));
    // LF line endings, a comment, a key before any section, lower-case twins of the A and S names,
    // a quoted value and a repeated key.
    seed("ini_file", "mixed", "; comment\nK=before any section\n[a]\nb = \"quoted\"\n[A]\nB=second\n[S]\nk=-1\nK=3\n");
    // Unclosed and doubled brackets, a key-less line, a line without "=", an empty section name,
    // and no final line ending.
    seed("ini_file", "odd", "[A\r\n=x\r\nB\r\n[S]]\r\nK==\r\n[]\r\nK=9");

    // The report files, the reader chosen by the first byte (0 .mrp, 1 .crp, 2 .wrp).
    StringGrid sheetGrid(15, 3, 1, 1);
    // Rows 1 and 2 each get fifteen texts; row 0 is not set here.
    sheetGrid.setRowTexts(1, {QStringLiteral("Хлеб"), "5", "127,50", "25,50", "2", "51,00", "0", "0,00", "1", "25,50",
                              "6", "153,00", "1", "0", "0"});
    sheetGrid.setRowTexts(2, {QStringLiteral("Молоко"), "1", "60,00", "60,00", "0", "0,00", "0", "0,00", "0", "0,00",
                              "1", "60,00", "2", "0", "0"});
    const SheetReportHeader header{QStringLiteral("13.12.2026"), QStringLiteral("Воскресенье"), QStringLiteral("База"),
                                   QStringLiteral("Иванова")};
    const SheetTotals totals{"187,50", "51,00", "25,50", "213,00", "0,00"};
    // The leading byte 0 makes the harness's first byte modulo 3 pick the sheet-report reader.
    seed("report_files", "sheet", '\0' + sheetReportBytes(header, sheetGrid, totals));
    TReadReportCash cash;
    cash.date = QStringLiteral("13.12.2026");
    cash.variant = true;
    cash.paidOut.setRowCount(2);
    cash.paidOut.setCell(0, 1, QStringLiteral("100,00"));
    cash.paidOut.setCell(1, 1, QStringLiteral("аренда"));
    cash.debts.setRowCount(2);
    cash.debts.setRowTexts(1, {"40,00", "30,00", "10,00", "10,00", QStringLiteral("Иванов"), "01.12.2026", "", ""});
    // Byte 1 picks the cash reader. The variant passed to CashReportBytes matches cash.variant, so
    // the round trip in the harness compares like with like.
    seed("report_files", "cash", '\1' + CashReportBytes(cash, true));
    StringGrid lines(5, 3, 1, 1);
    lines.setRowTexts(1, {"1", QStringLiteral("Хлеб"), "2", "25,50", "51,00"});
    lines.setRowTexts(2, {"2", QStringLiteral("Молоко"), "1", "60,00", "60,00"});
    WaybillPageValues page;
    page.sender = QStringLiteral("ООО \"Ромашка\"");
    page.title = QStringLiteral("Приходная накладная №");
    page.number = "7";
    page.total = "111,00";
    page.date = "13.12.2026";
    // The page keeps only a pointer to the grid, so lines must stay alive until SaveReport
    // returns.
    page.lines = &lines;
    QBuffer wrp;
    wrp.open(QIODevice::WriteOnly);
    SaveReport(wrp, QStringLiteral("seed.wrp"), page);
    // Byte 2 picks the waybill reader; the bytes are whatever SaveReport wrote into the buffer.
    seed("report_files", "waybill", '\2' + wrp.data());

    // The import's sources, chosen by the first byte (0 CSV, 1 Paradox).
    seed("import_sources", "csv-utf8",
         QByteArray(1, '\0') + "Наименование;Цена;Ед\r\n\"Конфеты; \"\"Мишка\"\"\";120,5;кг\r\nЧай;45.00;пачка\r\n");
    // An even first byte picks the CSV source. The text is encoded to code page 1251 and has a
    // quoted field that spans a line break.
    seed("import_sources", "csv-1251", '\0' + cp1251::encode(u"Товар,Цена\r\n\"Хлеб\r\nржаной\",38\r\nКвас,50\r\n"));
    // An odd first byte picks the Paradox reader. The second record leaves every field but the
    // name empty.
    seed("import_sources", "paradox",
         '\1' + test::paradoxBytes({{"Имя", pxfAlpha, 20},
                                    {"Цена", pxfNumber, 8},
                                    {"Кол", pxfLong, 4},
                                    {"Дата", pxfDate, 4},
                                    {"Точно", pxfBCD, 2}},
                                   {{QStringLiteral("Квас"), 38.5, 3, QDate(2026, 3, 1), QStringLiteral("-12.50")},
                                    {QStringLiteral("Чай"), QVariant(), QVariant(), QVariant(), QVariant()}},
                                   1));
    // Reaching here means every seed was written, since any failed write aborts before this point.
    return 0;
}
