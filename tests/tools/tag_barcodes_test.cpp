// The price tags' barcodes read back by a scanner library: a page of tags drawn by torgal-base
// into PDF, turned into a 300 dpi image as a printer would put it on paper, and every barcode
// decoded, in the tags' order, to the digits of its product.

#include "catalogue/barcodes.h"
#include "catalogue/catalogue_table.h"
#include "data/base_tables.h"
#include "data/codec.h"
#include "data/dbf_table.h"
#include "data/formats.h"
#include "support/temp_home.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>

namespace torgal {
namespace {

struct Found {
    int x, y;
    QString digits;
};

struct TagBarcodes : ::testing::Test {
    test::TempHome home;
    QString base = home.file("base");

    TagBarcodes() { tables::createDemoBase(base, QDate(2024, 3, 5)); }

    // Marks the first `count` products once each and gives every one of them a barcode; returns
    // the barcodes in tag order. Among them an EAN-8 and a UPC-A (printed as its EAN-13).
    QStringList barcodedTags(int count) {
        DbfTable spr;
        spr.open(base, tables::kCatalogue);
        StringGrid grid;
        catalogue::LoadCatalogue(spr, grid);
        QStringList expected;
        for (int r = 1; r < grid.rowCount(); ++r) {
            const bool tagged = r <= count;
            grid.setCell(catcol::Mark, r, tagged ? QStringLiteral("1") : QString());
            if (!tagged)
                continue;
            QString digits;
            if (r == 2) {
                digits = QStringLiteral("96385074");
            } else if (r == 3) {
                digits = QStringLiteral("0036000291452");
            } else {
                const QString body = QStringLiteral("460%1").arg(1000 + r * 37, 9, 10, QLatin1Char('0'));
                digits = body + QString::number(barcodes::checkDigit(body));
            }
            barcodes::set(grid, r, {digits});
            expected << digits;
        }
        catalogue::SaveCatalogue(spr, grid, QString());
        spr.close();
        barcodes::save(base, grid);
        return expected;
    }

    void layout(const char* quantity, int across, int down) {
        test::writeAll(home.file("Torg.ini"), QStringLiteral("[Options]\r\nQuantity=%1\r\nQuan1=%2\r\nQuan2=%3\r\n")
                                                  .arg(QString::fromLatin1(quantity))
                                                  .arg(across)
                                                  .arg(down)
                                                  .toLatin1());
    }

    static bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr, int* code = nullptr) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(120000))
            return false;
        if (out)
            *out = p.readAllStandardOutput();
        if (code)
            *code = p.exitCode();
        if (p.exitCode() != 0 && !code)
            ADD_FAILURE() << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        return p.exitStatus() == QProcess::NormalExit;
    }

    // The first page of the tags, at 300 dpi, as the scanner library reads it: in reading order
    // (rows top to bottom, left to right within a row).
    std::vector<Found> decodePage() {
        const QString pdf = home.file("tags.pdf");
        EXPECT_TRUE(run(QStringLiteral(TORGAL_BINARY_DIR "/tools/torgal-base"), {"pdf", base, "--tags", pdf}));
        EXPECT_TRUE(run(QStringLiteral("pdftoppm"),
                        {"-r", "300", "-gray", "-f", "1", "-l", "1", "-singlefile", pdf, home.file("page")}));
        QByteArray out;
        int code = 0;
        run(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(TORGAL_SOURCE_DIR "/tests/support/decode_barcodes.py"), home.file("page.pgm")}, &out,
            &code);
        if (code == 3)
            return {Found{-1, -1, QString()}}; // no scanner library
        EXPECT_EQ(code, 0);
        std::vector<Found> found;
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 3)
                found.push_back({parts[0].toInt(), parts[1].toInt(), QString::fromLatin1(parts[2])});
        }
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.y < b.y; });
        // Rows: barcodes whose centres lie within a quarter inch of the row's first one.
        for (size_t i = 0; i < found.size();) {
            size_t j = i;
            while (j < found.size() && found[j].y - found[i].y < 75)
                ++j;
            std::sort(found.begin() + long(i), found.begin() + long(j),
                      [](const Found& a, const Found& b) { return a.x < b.x; });
            i = j;
        }
        return found;
    }
};

TEST_F(TagBarcodes, EveryTagDecodesToItsProductAtThreeByFourAndFourByFive) {
    for (const auto& [quantity, across, down] :
         {std::tuple{"3 x 4", 3, 4}, std::tuple{"4 x 5", 4, 5}, std::tuple{"1 x 2", 1, 2}}) {
        SCOPED_TRACE(quantity);
        const QStringList expected = barcodedTags(across * down);
        layout(quantity, across, down);
        const std::vector<Found> found = decodePage();
        if (found.size() == 1 && found[0].x < 0)
            GTEST_SKIP() << "python3-zxing-cpp is not installed";
        QStringList read;
        for (const Found& f : found)
            read << f.digits;
        EXPECT_EQ(read, expected);
    }
}

} // namespace
} // namespace torgal
