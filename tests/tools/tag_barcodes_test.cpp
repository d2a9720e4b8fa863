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

#include <optional>

namespace torgal {
namespace {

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

    // The first page of the tags, at 300 dpi, read tag by tag by the scanner library: the digits
    // of each tag in tag order ("-" for a tag where none could be read); nothing when the library
    // is missing.
    std::optional<QStringList> decodePage(int across, int down) {
        const QString pdf = home.file("tags.pdf");
        EXPECT_TRUE(run(QStringLiteral(TORGAL_BINARY_DIR "/tools/torgal-base"), {"pdf", base, "--tags", pdf}));
        EXPECT_TRUE(run(QStringLiteral("pdftoppm"),
                        {"-r", "300", "-gray", "-f", "1", "-l", "1", "-singlefile", pdf, home.file("page")}));
        QByteArray out;
        int code = 0;
        run(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(TORGAL_SOURCE_DIR "/tests/support/decode_barcodes.py"), home.file("page.pgm"),
             QString::number(across), QString::number(down)},
            &out, &code);
        if (code == 3)
            return std::nullopt;
        EXPECT_EQ(code, 0);
        return QString::fromLatin1(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(TagBarcodes, EveryTagDecodesToItsProductAtThreeByFourAndFourByFive) {
    for (const auto& [quantity, across, down] :
         {std::tuple{"3 x 4", 3, 4}, std::tuple{"4 x 5", 4, 5}, std::tuple{"1 x 2", 1, 2}}) {
        SCOPED_TRACE(quantity);
        const QStringList expected = barcodedTags(across * down);
        layout(quantity, across, down);
        const std::optional<QStringList> read = decodePage(across, down);
        if (!read)
            GTEST_SKIP() << "python3-zxing-cpp is not installed";
        EXPECT_EQ(*read, expected);
    }
}

} // namespace
} // namespace torgal
