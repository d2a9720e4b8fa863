// torgal-base pdf BASE-DIR --tags OUT.pdf: the price tags of a base's marked products, drawn
// without a display with the tag settings of the program directory's "Torg.ini".
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "support/temp_home.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace torgal;

namespace {

struct PdfRun {
    int code;
    QString err;
};

PdfRun pdf(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY"); // the tool finds its own platform without one
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TORGAL_BINARY_DIR "/tools/torgal-base"), QStringList{"pdf"} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

// Pages of a PDF file as Qt writes it: one "/Type /Page" object per page.
int pageCount(const QString& path) {
    const QByteArray bytes = test::readAll(path);
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s])"));
    return int(QString::fromLatin1(bytes).count(page));
}

struct PdfTags : ::testing::Test {
    test::TempHome home;
    QString base = home.file("base");

    PdfTags() { tables::createDemoBase(base, QDate(2024, 3, 5)); }

    // Marks of the first products in SPR order; every other product unmarked.
    void mark(const QList<QString>& marks) {
        DbfTable spr;
        spr.open(base, tables::kCatalogue);
        int i = 0;
        for (spr.first(); !spr.eof(); spr.next(), ++i) {
            spr.edit();
            spr.setField("Label", i < marks.size() ? marks[i] : QString());
            spr.post();
        }
        spr.close();
    }
};

TEST_F(PdfTags, MarkedProductsOnTheLayoutOfTheProgramFile) {
    test::writeAll(home.file("Torg.ini"), "[Options]\r\nQuantity=2 x 2\r\nQuan1=2\r\nQuan2=2\r\n");
    mark({"5", "", "4"});
    const QByteArray sprBefore = test::readAll(base + "/SPR.DBF");
    const QString out = home.file("tags.pdf");
    const PdfRun r = pdf({base, "--tags", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(test::readAll(out).startsWith("%PDF"));
    EXPECT_EQ(pageCount(out), 3); // 9 tags, 4 a sheet
    EXPECT_EQ(test::readAll(base + "/SPR.DBF"), sprBefore) << "the base is only read";
}

TEST_F(PdfTags, DefaultLayoutWithoutAProgramFile) {
    mark({"13"});
    const QString out = home.file("tags.pdf");
    const PdfRun r = pdf({base, "--tags", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(pageCount(out), 2); // "3 x 4"
}

TEST_F(PdfTags, BrokenMarkOrMissingCatalogueIsReportedAndWritesNothing) {
    mark({"2", "пять"});
    const QString out = home.file("tags.pdf");
    PdfRun r = pdf({base, "--tags", out});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("пять")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));

    r = pdf({home.file("nowhere"), "--tags", out});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("SPR", Qt::CaseInsensitive)) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
