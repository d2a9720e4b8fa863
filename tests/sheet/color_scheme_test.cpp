// The sheet's colour scheme in [Service] of the program's "Torg.ini".

#include "sheet/color_scheme.h"

#include "data/ini_file.h"
#include "support/temp_home.h"

#include <QFile>
#include <gtest/gtest.h>

namespace torgal {
namespace {

using test::readAll;
using test::writeAll;

// The built-in scheme, entry by entry: (background, font colour).
const ColorPair kDefaults[ColorScheme::Count] = {
    {16776960, -2147483647},    // sum: aqua on the desktop colour
    {65280, 8388608},           // price: lime, navy
    {-2147483643, -2147483640}, // name: window, window text
    {-2147483624, 8388608},     // sold: tool-tip background, navy
    {-2147483643, -2147483640}, // quantity: window, window text
    {8421376, 65280},           // current row: teal, lime
    {8388608, 16777215},        // current cell: navy, white
    {-2147483633, -2147483640}, // totals bar: button face, window text
};

// A scheme where every one of the sixteen colours differs, with system colours among them.
ColorScheme distinctScheme() {
    ColorScheme s;
    for (int i = 0; i < ColorScheme::Count; ++i)
        s.entries[i] = {1000 + i, i % 2 ? -2147483600 - i : 2000 + i};
    return s;
}

TEST(ColorScheme, DefaultsAreTheBuiltInScheme) {
    const ColorScheme s = ColorScheme::defaults();
    for (int i = 0; i < ColorScheme::Count; ++i)
        EXPECT_EQ(s.entries[i], kDefaults[i]) << "entry " << i;
    EXPECT_EQ(s[ColorScheme::CurrentCell].font, 16777215);
}

TEST(ColorScheme, EntryTextsInListOrder) {
    EXPECT_EQ(ColorScheme::entryTexts(),
              QStringList({"Поле 'Сумма'", "Поле 'Цена'", "Поле 'Наименование'", "Поле 'Реализация'", "Поле 'Кол-во'",
                           "Выделенная строка", "Текущая ячейка", "Строка 'Итого'"}));
}

TEST(ColorScheme, MissingFileOrSectionGivesDefaults) {
    test::TempHome home;
    const IniFile missing(home.file("Torg.ini"));
    EXPECT_EQ(ColorScheme::read(missing), ColorScheme::defaults());

    writeAll(home.file("Torg.ini"), "[AutoSave]\r\nInterval=5\r\n[Printer]\r\nNulls=0\r\n");
    const ColorScheme s = ColorScheme::read(IniFile(home.file("Torg.ini")));
    EXPECT_EQ(s, ColorScheme::defaults());
    EXPECT_EQ(s[ColorScheme::CurrentCell].font, 16777215); // white text of the current cell
}

TEST(ColorScheme, EachKeyFeedsItsEntryAndMissingOnesKeepTheirDefault) {
    test::TempHome home;
    // Keys in another order and spelling than the writer's; one value that is no number.
    writeAll(home.file("Torg.ini"), "[service]\r\n"
                                    "colorkolfont=255\r\n"
                                    "Color5=-2147483646\r\n"
                                    "Color9=12\r\n"
                                    "ColorBar2=abc\r\n"
                                    "Color1=0\r\n");
    ColorScheme expected = ColorScheme::defaults();
    expected[ColorScheme::Quantity].font = 255;
    expected[ColorScheme::CurrentCell].background = -2147483646;
    expected[ColorScheme::Sold].font = 12;
    expected[ColorScheme::Sum].background = 0;
    EXPECT_EQ(ColorScheme::read(IniFile(home.file("Torg.ini"))), expected);
}

TEST(ColorScheme, WriteCreatesTheFileWithTheKeysInTheirOrder) {
    test::TempHome home;
    IniFile ini(home.file("Torg.ini"));
    distinctScheme().write(ini);
    // Entry i has background 1000 + i and font 2000 + i (even i) or -2147483600 - i (odd i).
    EXPECT_EQ(readAll(ini.path()), QByteArray("[Service]\r\n"
                                              "Color1=1000\r\n"        // sum background
                                              "Color2=1001\r\n"        // price background
                                              "Color3=1005\r\n"        // current row background
                                              "Color6=2000\r\n"        // sum font
                                              "Color7=-2147483601\r\n" // price font
                                              "Color8=-2147483605\r\n" // current row font
                                              "Color4=1003\r\n"        // sold background
                                              "Color9=-2147483603\r\n" // sold font
                                              "Color5=1006\r\n"        // current cell background
                                              "Color51=2006\r\n"       // current cell font
                                              "ColorName=1002\r\n"
                                              "ColorNameFont=2002\r\n"
                                              "ColorKol=1004\r\n"
                                              "ColorKolFont=2004\r\n"
                                              "ColorBar2=1007\r\n"
                                              "ColorBar2Font=-2147483607\r\n"));
}

TEST(ColorScheme, WriteUpdatesAnExistingFileInPlace) {
    test::TempHome home;
    writeAll(home.file("Torg.ini"),
             "[Start]\r\nShow=0\r\n\r\n[Service]\r\nColor5=1\r\n\r\n[EventList]\r\nPeriod=3\r\n");
    IniFile ini(home.file("Torg.ini"));
    ColorScheme s = ColorScheme::defaults();
    s[ColorScheme::CurrentCell].background = 255;
    s.write(ini);

    const QByteArray bytes = readAll(ini.path());
    EXPECT_TRUE(bytes.startsWith("[Start]\r\nShow=0\r\n\r\n[Service]\r\nColor5=255\r\nColor1=16776960\r\n"))
        << bytes.constData();
    EXPECT_TRUE(bytes.endsWith("ColorBar2Font=-2147483640\r\n\r\n[EventList]\r\nPeriod=3\r\n")) << bytes.constData();
    EXPECT_EQ(bytes.count("Color5="), 1);
    EXPECT_EQ(ColorScheme::read(ini), s);
}

TEST(ColorScheme, RoundTripKeepsEveryColourIncludingSystemColours) {
    test::TempHome home;
    IniFile ini(home.file("Torg.ini"));
    ColorScheme s = distinctScheme();
    s[ColorScheme::Name] = {-2147483648, 2147483647}; // the extremes of the signed 32-bit range
    s[ColorScheme::TotalsBar] = {-2147483633, 0};
    s.write(ini);
    EXPECT_EQ(ColorScheme::read(ini), s);
}

TEST(ColorScheme, WriteFailureThrowsAndLeavesNothingHalfWritten) {
    test::TempHome home;
    IniFile ini(home.file("missing-folder/Torg.ini"));
    EXPECT_ANY_THROW(ColorScheme::defaults().write(ini));
    EXPECT_FALSE(QFile::exists(ini.path()));
}

} // namespace
} // namespace torgal
