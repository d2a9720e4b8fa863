// Makes the information base the PDF comparison (pdf_vs_reportlab.sh) prints from:
//   make_pdf_bases DIR [ROWS [PRODUCTS [TAGS]]]
// DIR gets a stock sheet of ROWS rows (10,000), a catalogue of PRODUCTS products (50,000), the
// first TAGS of them (5,000) marked for one price tag each, and a price list composition of 200
// groups holding every product. The figures vary from row to row as a day's sheet does, so the
// texts are of realistic lengths and few of them repeat.

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/decimal.h"
#include "data/formats.h"
#include "data/string_grid.h"
#include "pricing/price_groups.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace torgal;

namespace {

const char* const kKinds[] = {"Хлеб",     "Молоко", "Кефир",   "Сыр",       "Колбаса", "Печенье",  "Конфеты",
                              "Чай",      "Кофе",   "Сок",     "Вода",      "Крупа",   "Макароны", "Масло",
                              "Консервы", "Мыло",   "Шампунь", "Батарейки", "Тетрадь", "Ручка"};
const char* const kMakers[] = {"«Заря»", "«Восток»", "«Луговая»", "«Север»", "№3", "«Юг»", "«Кондитер»"};

QString productName(int i) {
    return QStringLiteral("%1 %2 арт. %3")
        .arg(QString::fromUtf8(kKinds[i % std::size(kKinds)]), QString::fromUtf8(kMakers[(i / 7) % std::size(kMakers)]))
        .arg(1000 + i);
}

void makeSheet(const QString& dir, int rows) {
    DbfTable sheet;
    sheet.open(dir, tables::kSheet);
    for (int r = 1; r <= rows; ++r) {
        const long double price = (r * 7919 % 90000 + 500) / 100.0L;
        const int opening = r % 37, incoming = (r * 3) % 11, outgoing = r % 5 == 0 ? 1 : 0;
        const int sold = (r * 7) % (opening + incoming + 1);
        const int remainder = opening + incoming - sold - outgoing;
        auto sum = [&](int qty) { return fmt::roundMoney(qty * price); };
        sheet.append();
        sheet.setField("KOD", r);
        sheet.setField("P2", opening);
        sheet.setField("P3", 0);
        sheet.setFloat("P4", price);
        sheet.setFloat("P5", sum(opening));
        sheet.setField("P6", incoming);
        sheet.setField("P7", 0);
        sheet.setFloat("P8", sum(incoming));
        sheet.setField("P9", sold);
        sheet.setFloat("P10", sum(sold));
        sheet.setField("P11", remainder);
        sheet.setFloat("P12", sum(remainder));
        sheet.setField("P6P", 0);
        sheet.setField("P13", outgoing);
        sheet.setFloat("P14", sum(outgoing));
        sheet.setField("TNaim", productName(r));
        sheet.post();
    }
    sheet.close();
}

void makeCatalogue(const QString& dir, int products, int tags) {
    DbfTable catalogue;
    catalogue.open(dir, tables::kCatalogue);
    for (int i = 1; i <= products; ++i) {
        const QString name = productName(i);
        const long double price = (i * 7919 % 500000 + 100) / 100.0L;
        // RAZD, KOD, NAIM, Label, Naim1, Naim2, Kol, Emc, MadeIn, Price, DopPrice.
        catalogue.append({1, i, name, i <= tags ? QStringLiteral("1") : QString(), name,
                          QStringLiteral("упаковка %1").arg(i % 13), QStringLiteral("шт"),
                          QStringLiteral("%1 г").arg(100 + i % 900), QString::fromUtf8(kMakers[i % std::size(kMakers)]),
                          fmt::money(price), i % 3 == 0 ? fmt::money(price * 1.1L) : QString()});
    }
    catalogue.close();

    constexpr int kGroups = 200;
    const int perGroup = (products + kGroups - 1) / kGroups;
    StringGrid composition(kGroups, perGroup + 1, 0, 0);
    for (int g = 0; g < kGroups; ++g) {
        composition.setCell(g, 0, QStringLiteral("Группа %1").arg(g + 1));
        for (int k = 0; k < perGroup && k * kGroups + g < products; ++k)
            composition.setCell(g, k + 1, productName(k * kGroups + g + 1));
    }
    pricelist::SaveComposition(dir, composition);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs("make_pdf_bases DIR [ROWS [PRODUCTS [TAGS]]]\n", stderr);
        return 2;
    }
    const QString dir = args[0];
    const int rows = args.size() > 1 ? args[1].toInt() : 10000;
    const int products = args.size() > 2 ? args[2].toInt() : 50000;
    const int tags = args.size() > 3 ? args[3].toInt() : 5000;
    QDir().mkpath(dir);
    for (const QString& t : {tables::kSheet, tables::kCatalogue, tables::kPriceGroups}) {
        const QString path = DbfTable::resolve(dir, t);
        if (QFile::exists(path))
            QFile::remove(path);
    }
    tables::createEmptyBase(dir);
    makeSheet(dir, rows);
    makeCatalogue(dir, products, tags);
    return 0;
}
