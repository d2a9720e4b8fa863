/*
 * Defines the field layouts of the base's tables, makes an empty or demo information base, and
 * keeps the program directory's base list 2.dbf. createDemoBase clears the four required tables,
 * rebuilds them through createEmptyBase and then fills the catalogue, stock sheet and journal from
 * a fixed product list. registerBase runs checkBaseListEntry on both the default entry and the new
 * one before any table is touched, so a name or path that cannot be stored leaves the list
 * unwritten.
 */
#include "data/base_tables.h"

#include "data/codec.h"
#include "data/errors.h"
#include "data/formats.h"

#include <QDir>
#include <QFile>

namespace torgal::tables {

using namespace fields;

// Oldest stock-sheet layout, 13 fields; sheetFields15 and sheetFields build on it, so each layout
// starts with all fields of the one before, in the same order.
QList<FieldDef> sheetFields13() {
    return {whole("KOD"),   whole("P2"), whole("P3"),     floating("P4"), floating("P5"),  whole("P6"), whole("P7"),
            floating("P8"), whole("P9"), floating("P10"), whole("P11"),   floating("P12"), whole("P6P")};
}

// 15-field layout: the 13 fields plus P13 (a quantity) and P14 (its sum).
QList<FieldDef> sheetFields15() {
    QList<FieldDef> f = sheetFields13();
    f << integer("P13") << floating("P14");
    return f;
}

// Current 16-field layout: the 15 fields plus the product name TNaim.
QList<FieldDef> sheetFields() {
    QList<FieldDef> f = sheetFields15();
    f << text("TNaim", 80);
    return f;
}

QList<FieldDef> catalogueFields() {
    return {floating("RAZD"),   floating("KOD"),   text("NAIM", 80),    text("Label", 20),
            text("Naim1", 80),  text("Naim2", 80), text("Kol", 60),     text("Emc", 60),
            text("MadeIn", 60), text("Price", 40), text("DopPrice", 30)};
}

QList<IndexDef> catalogueIndexes() { return {IndexDef{QStringLiteral("SORT"), QStringLiteral("NAIM"), true}}; }

QList<FieldDef> paidOutFields() { return {floating("RAZD"), floating("KOD"), text("NAIM", 60)}; }

QList<FieldDef> journalFields() { return {text("Date", 30), text("Time", 30), text("Event", 50)}; }

QList<FieldDef> debtFields() {
    return {floating("Kod2"),  floating("Kod3"),  floating("Kod4"), floating("Kod5"),
            text("Naim2", 30), text("Naim3", 25), floating("Kod6"), floating("Kod7")};
}

QList<FieldDef> baseListFields() { return {text("Base", 60), text("Alias", 100)}; }

QList<FieldDef> senderFields() { return {text("Out", 60)}; }

QList<FieldDef> addresseeFields() { return {text("In", 60)}; }

QList<FieldDef> priceGroupFields() { return {text("grup0", 30)}; }

// The folder check comes first, so nothing is created in a missing folder. Each table is made only
// when absent: a base that lacks some tables gets just those, and data already there is kept. Only
// the catalogue is created with an index.
void createEmptyBase(const QString& dir) {
    if (!QDir(dir).exists())
        throw FileError(QStringLiteral("Каталог %1 не существует").arg(dir));
    if (!DbfTable::exists(dir, kSheet))
        DbfTable::create(dir, kSheet, sheetFields());
    if (!DbfTable::exists(dir, kCatalogue))
        DbfTable::create(dir, kCatalogue, catalogueFields(), catalogueIndexes());
    if (!DbfTable::exists(dir, kPaidOut))
        DbfTable::create(dir, kPaidOut, paidOutFields());
    if (!DbfTable::exists(dir, kJournal))
        DbfTable::create(dir, kJournal, journalFields());
}

namespace {

// One demo row. The texts are UTF-8 literals; the four counts are one day's opening, incoming,
// outgoing and remaining quantities.
struct DemoProduct {
    const char* name;
    const char* unit;
    const char* capacity;
    const char* maker;
    const char* price;
    int opening, incoming, outgoing, remainder;
};

// A small neighbourhood shop's assortment and one day's movement.
const DemoProduct kDemo[] = {
    {"Хлеб \"Бородинский\"", "шт", "400 г", "Хлебозавод №3", "38,50", 20, 30, 0, 6},
    {"Батон нарезной", "шт", "350 г", "Хлебозавод №3", "31,00", 15, 25, 0, 4},
    {"Молоко 3,2%", "пакет", "1 л", "Молкомбинат \"Заря\"", "72,90", 24, 36, 0, 11},
    {"Кефир 1%", "пакет", "0,9 л", "Молкомбинат \"Заря\"", "64,40", 12, 12, 0, 5},
    {"Сметана 20%", "банка", "300 г", "Молкомбинат \"Заря\"", "89,00", 10, 10, 0, 7},
    {"Творог 9%", "пачка", "200 г", "Молкомбинат \"Заря\"", "95,50", 8, 10, 0, 3},
    {"Масло сливочное 82,5%", "пачка", "180 г", "Вологодский край", "189,90", 6, 12, 0, 8},
    {"Сыр \"Российский\"", "кг", "1 кг", "Сыроварня \"Луговая\"", "720,00", 4, 0, 0, 2},
    {"Яйцо куриное С1", "десяток", "10 шт", "Птицефабрика \"Север\"", "109,90", 15, 20, 2, 9},
    {"Колбаса \"Докторская\"", "кг", "1 кг", "Мясокомбинат \"Восток\"", "560,00", 5, 5, 0, 4},
    {"Сосиски молочные", "упак", "450 г", "Мясокомбинат \"Восток\"", "245,00", 10, 0, 0, 6},
    {"Пельмени \"Домашние\"", "пачка", "800 г", "Морозко", "299,00", 12, 0, 0, 9},
    {"Гречка ядрица", "пачка", "900 г", "Агрокомплекс", "89,90", 20, 0, 0, 17},
    {"Рис круглозерный", "пачка", "900 г", "Агрокомплекс", "99,00", 18, 0, 0, 15},
    {"Макароны \"Рожки\"", "пачка", "450 г", "Макфа-Юг", "54,50", 25, 0, 0, 21},
    {"Мука пшеничная в/с", "пачка", "2 кг", "Мельница №1", "92,00", 10, 10, 0, 16},
    {"Сахар-песок", "кг", "1 кг", "Сахарный завод", "79,00", 30, 0, 0, 24},
    {"Соль поваренная", "пачка", "1 кг", "Соляной двор", "22,00", 12, 0, 0, 11},
    {"Масло подсолнечное", "бут", "1 л", "Золотая семечка", "135,00", 14, 6, 0, 15},
    {"Чай черный листовой", "пачка", "100 г", "Чайная фабрика", "119,00", 10, 0, 0, 8},
    {"Кофе растворимый", "банка", "95 г", "Кофейный дом", "349,00", 6, 0, 0, 5},
    {"Печенье \"Юбилейное\"", "пачка", "112 г", "Кондитер", "45,90", 20, 0, 0, 13},
    {"Конфеты \"Ромашка\"", "кг", "1 кг", "Кондитерская фабрика", "690,00", 3, 0, 0, 2},
    {"Шоколад молочный", "шт", "90 г", "Кондитерская фабрика", "89,90", 24, 0, 0, 16},
    {"Вода минеральная", "бут", "1,5 л", "Источник", "49,00", 30, 24, 0, 31},
    {"Сок яблочный", "пакет", "1 л", "Сады Придонья", "115,00", 12, 0, 0, 7},
    {"Лимонад \"Буратино\"", "бут", "0,5 л", "Напитки Черноголовки", "59,00", 24, 0, 0, 15},
    {"Пиво светлое", "бут", "0,5 л", "Пивзавод \"Балтика\"", "79,90", 40, 20, 0, 28},
    {"Квас хлебный", "бут", "1,5 л", "Очаковский", "99,00", 12, 12, 0, 13},
    {"Картофель", "кг", "1 кг", "Фермер Иванов", "39,90", 50, 0, 0, 32},
    {"Лук репчатый", "кг", "1 кг", "Фермер Иванов", "34,50", 20, 0, 0, 14},
    {"Морковь", "кг", "1 кг", "Фермер Иванов", "42,00", 15, 0, 0, 11},
    {"Яблоки \"Голден\"", "кг", "1 кг", "Сады Придонья", "129,00", 20, 0, 0, 13},
    {"Бананы", "кг", "1 кг", "Импорт", "119,90", 18, 0, 0, 9},
    {"Консервы \"Сайра\"", "банка", "250 г", "Рыбпром", "139,00", 12, 0, 0, 10},
    {"Горошек зеленый", "банка", "400 г", "Консервный завод", "79,00", 12, 0, 0, 11},
    {"Майонез \"Провансаль\"", "пакет", "400 г", "Масложиркомбинат", "105,00", 10, 0, 0, 6},
    {"Кетчуп томатный", "бут", "350 г", "Масложиркомбинат", "96,00", 8, 0, 0, 7},
    {"Спички", "коробок", "1 шт", "Фабрика \"Огонек\"", "3,50", 50, 0, 0, 43},
    {"Мыло хозяйственное", "шт", "200 г", "Химпром", "39,00", 10, 0, 1, 8},
    {"Пакет-майка", "шт", "1 шт", "Полимер", "5,00", 100, 0, 0, 71},
};

} // namespace

void createDemoBase(const QString& dir, const QDate& day) {
    QDir().mkpath(dir);
    // Existing required tables are removed first so that createEmptyBase makes all four fresh. A
    // removal that fails throws before anything is created.
    for (const QString& t : {kSheet, kCatalogue, kPaidOut, kJournal}) {
        const QString path = DbfTable::resolve(dir, t);
        if (QFile::exists(path) && !QFile::remove(path))
            throw FileError(QStringLiteral("Не удается заменить %1").arg(path));
    }
    createEmptyBase(dir);

    DbfTable catalogue;
    catalogue.open(dir, kCatalogue);
    DbfTable sheet;
    sheet.open(dir, kSheet);
    // Products are numbered 1 upward in array order. The same number goes into the catalogue's KOD
    // and the sheet's KOD, which ties a sheet row to its product.
    int code = 0;
    for (const DemoProduct& p : kDemo) {
        ++code;
        const QString name = QString::fromUtf8(p.name);
        // The price text is parsed once; the catalogue stores it formatted back with fmt::money,
        // and every sheet sum is derived from it.
        const long double price = fmt::toNumber(QString::fromUtf8(p.price));
        // Catalogue: RAZD, KOD, NAIM, Label, Naim1, Naim2, Kol, Emc, MadeIn, Price, DopPrice.
        catalogue.append({1, code, name, QStringLiteral("1"), name, QString(), QString::fromUtf8(p.unit),
                          QString::fromUtf8(p.capacity), QString::fromUtf8(p.maker), fmt::money(price), QString()});

        // Sold quantity is whatever opening and incoming stock did not end as remainder or
        // outgoing. First row: 20 + 30 − 6 − 0 = 44, and sum(44) rounds 44 × 38.50 = 1694.00.
        const int sold = p.opening + p.incoming - p.remainder - p.outgoing;
        auto sum = [&](int qty) { return fmt::roundMoney(qty * price); };
        // Sheet rows are built field by field between append() and post(). Catalogue rows are
        // passed as one list whose values must follow catalogueFields() order.
        sheet.append();
        sheet.setField("KOD", code);
        sheet.setField("P2", p.opening);
        sheet.setField("P3", 0);
        sheet.setFloat("P4", price);
        sheet.setFloat("P5", sum(p.opening));
        sheet.setField("P6", p.incoming);
        sheet.setField("P7", 0);
        sheet.setFloat("P8", sum(p.incoming));
        sheet.setField("P9", sold);
        sheet.setFloat("P10", sum(sold));
        sheet.setField("P11", p.remainder);
        sheet.setFloat("P12", sum(p.remainder));
        sheet.setField("P6P", 0);
        sheet.setField("P13", p.outgoing);
        sheet.setFloat("P14", sum(p.outgoing));
        sheet.setField("TNaim", name);
        sheet.post();
    }
    // Both tables are closed before the journal is opened.
    catalogue.close();
    sheet.close();

    DbfTable journal;
    journal.open(dir, kJournal);
    // The journal gets a single opening event dated `day` at 9:00:00.
    journal.append({fmt::shortDate(day), QStringLiteral("9:00:00"), QStringLiteral("Начало работы")});
    journal.close();
}

namespace {

// Why `text` would not come back whole from a character field of `width`: too long, or holding
// characters the field's code page lacks. Empty when it fits.
QString fieldProblem(const QString& text, int width) {
    // The length test runs first, so an overlong text is reported by length even when it also
    // holds unstorable characters. Example: width 60 and 61 characters gives a message naming 60
    // and 61. The length is counted in UTF-16 units.
    if (text.size() > width)
        return QStringLiteral("длиннее %1 знаков (%2)").arg(width).arg(text.size());
    QString lost;
    // Each character makes a round trip through the code page. One that does not return unchanged
    // (outside the page it becomes '?') is collected, each distinct character once. Example: "Ω"
    // comes back as "?" and is listed; "€" survives.
    for (const QChar c : text)
        if (cp1251::decode(cp1251::encode(QStringView(&c, 1))) != QString(c) && !lost.contains(c))
            lost += c;
    if (!lost.isEmpty())
        return QStringLiteral("знаки «%1» не записываются в кодировке Windows-1251").arg(lost);
    return {};
}

} // namespace

// Messages show the list's path with native separators. The name is tested before the directory,
// so only the first problem found is reported.
void checkBaseListEntry(const QString& programDir, const QString& name, const QString& dir) {
    const QString list = QDir::toNativeSeparators(DbfTable::resolve(programDir, kBaseList));
    QString problem = fieldProblem(name, kBaseNameWidth);
    if (!problem.isEmpty())
        throw TableError(QStringLiteral("Название «%1» не помещается в список баз %2: %3.").arg(name, list, problem));
    problem = fieldProblem(dir, kBaseDirWidth);
    if (!problem.isEmpty())
        throw TableError(QStringLiteral("Путь «%1» не помещается в список баз %2: %3.")
                             .arg(QDir::toNativeSeparators(dir), list, problem));
}

// Both folders are made absolute and cleaned, so the directory stored in the list does not depend
// on the current folder or on "." and ".." parts.
bool registerBase(const QString& programDir, const QString& name, const QString& baseDir) {
    const QString progDir = QDir::cleanPath(QDir(programDir).absolutePath());
    const QString dir = QDir::cleanPath(QDir(baseDir).absolutePath());
    // The default entry is checked even when the list already exists. A program folder too long
    // for the list fails here, before the list would be created holding it.
    checkBaseListEntry(progDir, defaultBaseName(), progDir);
    checkBaseListEntry(progDir, name, dir);
    // A new list always starts with the default base pointing at the program folder.
    if (!DbfTable::exists(progDir, kBaseList)) {
        DbfTable::create(progDir, kBaseList, baseListFields());
        DbfTable list;
        list.open(progDir, kBaseList);
        list.append({defaultBaseName(), progDir});
        list.close();
    }
    DbfTable list;
    list.open(progDir, kBaseList);
    // Only names are compared, exactly and with case: names that differ only in case are both
    // added, and one folder can be registered under two names. The list is opened read from its
    // first record on each call.
    for (list.first(); !list.eof(); list.next())
        if (list.asString("Base") == name)
            return false;
    list.append({name, dir});
    list.close();
    return true;
}

} // namespace torgal::tables
