/*
 * Implements the html and import commands of torgal-base and the locking step shared by the
 * commands that write a base. Each command checks its arguments first and returns 2 through
 * usage() when they don't fit. The work then runs in a try block where an Error is printed by
 * say() and gives 1. Import opens the source and checks that the mapping names a field for the
 * product name before it locks the base, so a bad mapping never takes the lock. Replace rewrites
 * the sheet and catalogue through importReplacing; Append loads the catalogue with its barcodes,
 * imports into it and stores it.
 */
#include "catalogue_commands.h"

#include "base_reading.h"

#include "app/info_base.h"
#include "catalogue/barcodes.h"
#include "catalogue/catalogue_html.h"
#include "catalogue/catalogue_import.h"
#include "catalogue/catalogue_table.h"
#include "data/base_tables.h"
#include "data/clock.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "data/locations.h"
#include "data/progress.h"
#include "print/print_params.h"
#include "sheet/sheet_table.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace torgal::tool {

using namespace catalogue;

namespace {

void say(const QString& text) {
    QString t = text;
    // Messages separate their lines with '\r', as importCommand builds them; they become newlines
    // for the terminal.
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::fprintf(stderr, "%s\n", t.toLocal8Bit().constData());
}

int usage(const char* text) {
    std::fputs(text, stderr);
    return 2;
}

} // namespace

bool lockBase(BaseLock& lock, const QString& dir) {
    // Only Outcome::Taken counts as success; recovery runs after the lock is taken, so no other
    // copy of the program writes while an interrupted save is completed or undone.
    if (lock.lock(dir) == BaseLock::Outcome::Taken) {
        recoverBase(dir, Locations::defaultProgramDir());
        return true;
    }
    say(lock.errorText());
    return false;
}

namespace {

const char* kImportUsage =
    "Использование: torgal-base import КАТАЛОГ_БАЗЫ ИСТОЧНИК --append|--replace\n"
    "        --map name=ПОЛЕ[,price=ПОЛЕ,unit=ПОЛЕ,capacity=ПОЛЕ,maker=ПОЛЕ,tag1=ПОЛЕ,tag2=ПОЛЕ,\n"
    "               barcode=ПОЛЕ]\n";

// "name=NAIM,price=CENA" into the mapping; false for an unknown key or a pair without '='.
bool parseMapping(const QString& text, ImportMapping& mapping) {
    static const char* const keys[kImportFieldCount] = {"name",  "price", "unit", "capacity",
                                                        "maker", "tag1",  "tag2", "barcode"};
    for (const QString& pair : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // eq is 0 for a pair with an empty key such as "=NAIM" and -1 for one with no '='; both
        // are rejected.
        if (eq <= 0)
            return false;
        const QString key = pair.left(eq).trimmed().toLower();
        // Linear search of keys, matched after lowercasing; m becomes the field's index in
        // ImportMapping, so "Price" gives 1, and m == kImportFieldCount means no key matched.
        int m = 0;
        while (m < kImportFieldCount && key != QLatin1String(keys[m]))
            ++m;
        if (m == kImportFieldCount)
            return false;
        // A repeated key overwrites the field set earlier.
        mapping[size_t(m)] = pair.mid(eq + 1).trimmed();
    }
    return true;
}

} // namespace

int catalogueHtmlCommand(const QStringList& args) {
    if (args.size() != 3 || args[1] != QLatin1String("--catalogue"))
        return usage("Использование: torgal-base html КАТАЛОГ_БАЗЫ --catalogue ФАЙЛ.html\n");
    // Made absolute so registeredBaseName can compare it with the list's directories.
    const QString base = QDir(args[0]).absolutePath();
    try {
        Locations loc;
        DbfTable spr;
        spr.open(base, tables::kCatalogue);
        StringGrid grid;
        LoadCatalogue(spr, grid);
        const SystemClock clock;
        const QDate date = loadPrintParams(loc, clock).date;
        SaveAsHtml(withHtmlExtension(args[2]), grid, registeredBaseName(loc.programDir(), base), date);
    } catch (const Error& e) {
        say(e.text());
        return 1;
    }
    return 0;
}

int importCommand(const QStringList& args) {
    QStringList plain;
    ImportMapping mapping;
    int modes = 0;
    ImportMode mode = ImportMode::Append;
    bool mapped = false;
    // Mode flags may repeat; modes counts them so exactly one is accepted, and the last one seen
    // sets mode.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--append") || a == QLatin1String("--replace")) {
            mode = a == QLatin1String("--append") ? ImportMode::Append : ImportMode::Replace;
            ++modes;
        } else if (a == QLatin1String("--map") && i + 1 < args.size()) {
            if (!parseMapping(args[++i], mapping))
                return usage(kImportUsage);
            mapped = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage(kImportUsage);
        } else {
            plain << a;
        }
    }
    // The two plain arguments are the base directory and the source file.
    if (plain.size() != 2 || modes != 1 || !mapped)
        return usage(kImportUsage);
    const QString base = QDir(plain[0]).absolutePath();

    try {
        std::unique_ptr<ImportSource> source = openImportSource(plain[1]);
        // Checked before the lock is taken; the message lists every field of the source in
        // guillemets, with '\r' splitting it into two lines.
        if (!namesNameField(*source, mapping)) {
            QStringList names;
            for (const SourceField& f : source->fields())
                names << QStringLiteral("«%1»").arg(f.name);
            say(noNameFieldText() + QStringLiteral("\rВ файле %1 есть поля: %2")
                                        .arg(source->sourceName(), names.join(QStringLiteral(", "))));
            return 1;
        }
        // The lock lives until the end of the try block, so it covers the whole import and store.
        BaseLock lock;
        if (!lockBase(lock, base))
            return 1;
        ImportResult result;
        if (mode == ImportMode::Replace) {
            DbfTable sheetTable;
            sheetTable.open(base, tables::kSheet);
            StringGrid sheet;
            // The old products are not read: their records are written over as the list is read.
            // An older sheet takes its names from the old catalogue first.
            result = importReplacing(base, std::move(source), mapping, &sheetTable, &sheet, true, [&](DbfTable& spr) {
                NullProgress gauge;
                LoadSheet(sheetTable, spr, sheet, gauge);
                emptySheetForImport(sheet);
            });
        } else {
            DbfTable spr;
            spr.open(base, tables::kCatalogue);
            StringGrid catalogue;
            LoadCatalogue(spr, catalogue);
            barcodes::load(base, catalogue);
            result = importCatalogue(catalogue, *source, mapping, mode);
            storeImport(spr, catalogue, QString());
        }
        say(importDoneText(result.priceError, result.notes));
    } catch (const Error& e) {
        say(e.text());
        return 1;
    }
    return 0;
}

} // namespace torgal::tool
