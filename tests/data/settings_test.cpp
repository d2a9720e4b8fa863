/*
 * Checks the settings layer. Each key carries its section, name and default. fileFor picks the
 * program or the base Torg.ini from the key's scope, and the typed read and write turn values into
 * INI text and back. A missing or unreadable value reads as the key's default, or as the caller's
 * default when one is passed. Batches collect several writes and put them in the file in one
 * commit, in the order given.
 */
#include "data/locations.h"
#include "data/settings.h"
#include "support/temp_home.h"

#include <QDir>
#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace torgal;
using torgal::test::readAll;
using torgal::test::TempHome;
using torgal::test::writeAll;
namespace s = torgal::settings;

TEST(Settings, NoProgramFileGivesTheBuiltInBehaviour) {
    TempHome home;
    const Locations where(home.path());
    // fileFor is handed a key to choose the file. Here no Torg.ini exists yet in the temp home.
    const IniFile ini = s::fileFor(where, s::start::Show);
    ASSERT_FALSE(ini.exists());
    EXPECT_TRUE(s::read(ini, s::start::Show));         // the chooser is shown
    EXPECT_EQ(s::read(ini, s::autosave::Interval), 2); // autosave every 2 minutes
    EXPECT_TRUE(s::read(ini, s::printer::Nulls));      // zero values print
    // EventCount bounds the event keys, so this checks every one of them, not a sample.
    for (int i = 0; i < s::eventlist::EventCount; ++i) // every journal event is logged...
        EXPECT_TRUE(s::read(ini, s::eventlist::event(i))) << i;
    EXPECT_EQ(s::read(ini, s::eventlist::Period), 2);       // ...for 2 days
    EXPECT_EQ(s::read(ini, s::options::Quantity), "3 x 4"); // price tags 3 x 4
    EXPECT_EQ(s::read(ini, s::printer::Day), QString::fromUtf8("Понедельник"));
    EXPECT_EQ(s::read(ini, s::service::Color51), s::colors::White);
    EXPECT_EQ(s::read(ini, s::fonts::sizeKey(s::fonts::Element::Price)), 32);
    EXPECT_EQ(s::read(ini, s::fonts::sizeKey(s::fonts::Element::Naim2)), 26);
    EXPECT_EQ(s::read(ini, s::fonts::sizeKey(s::fonts::Element::Kol)), 10);
    EXPECT_EQ(s::read(ini, s::plistopt::prname), QString::fromUtf8("Цена(руб)"));
    // For this date read the fallback comes from the caller, and with no file it is returned
    // unchanged.
    EXPECT_EQ(s::read(ini, s::waybill::WaybillDate, QDate(2024, 3, 5)), QDate(2024, 3, 5));
    // Reading any number of keys leaves the file uncreated.
    EXPECT_FALSE(ini.exists());
}

TEST(Settings, ComposedKeyNames) {
    using s::fonts::Element;
    // Each case pairs a composed key with the section and name it must produce. Names with a space
    // or a dot are kept exactly as written.
    const struct {
        s::KeyName key;
        const char* section;
        const char* name;
    } cases[] = {
        {s::fonts::colorKey(Element::Naim1).name, "Fonts", "Naim1Color"},
        {s::fonts::sizeKey(Element::Price).name, "Fonts", "PriceSize"},
        {s::fonts::nameKey(Element::DopPrice).name, "Fonts", "DopPriceName"},
        {s::fonts::styleKey(Element::MadeIn).name, "Fonts", "MadeInStyle"},
        {s::eventlist::event(0).name, "EventList", "Event0"},
        {s::eventlist::event(12).name, "EventList", "Event12"},
        {s::plistopt::titabout(10).name, "PlistOpt", "titabout10"},
        {s::plistopt::titTheme(3).name, "PlistOpt", "titTheme3"},
        {s::waybill::WaybillDate.name, "Waybill", "Waybill Date"},
        {s::options::IP.name, "Options", "I.P"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.key.section(), QString::fromLatin1(c.section));
        EXPECT_EQ(c.key.key(), QString::fromLatin1(c.name));
    }
    // keyName works in a constant expression, so composed names can be checked at compile time.
    static_assert(s::fonts::colorKey(Element::Naim1).name.keyName() == "Naim1Color");
}

TEST(Settings, TypedWritesLandInTheirSectionsAndReadBack) {
    TempHome home;
    const Locations where(home.path());
    IniFile ini = s::fileFor(where, s::printer::Left);
    s::write(ini, s::printer::Left, "7");
    s::write(ini, s::waybill::WaybillDate, QDate(2024, 3, 5));
    s::write(ini, s::service::ColorBar2, s::colors::SysButtonFace);
    s::write(ini, s::cash::SumLast, 1234.5L);
    // The file shows the written formats. Sections appear in order of first write with a blank
    // line between them and CRLF endings. The date is dd.MM.yyyy, the colour a signed integer, and
    // the long double uses a decimal comma.
    EXPECT_EQ(readAll(ini.path()), "[Printer]\r\nLeft=7\r\n\r\n[Waybill]\r\nWaybill Date=05.03.2024\r\n\r\n"
                                   "[Service]\r\nColorBar2=-2147483633\r\n\r\n[Cash]\r\nSumLast=1234,5\r\n");
    EXPECT_EQ(s::read(ini, s::printer::Left), "7");
    EXPECT_EQ(s::read(ini, s::waybill::WaybillDate, QDate(2000, 1, 1)), QDate(2024, 3, 5));
    EXPECT_EQ(s::read(ini, s::service::ColorBar2), s::colors::SysButtonFace);
    EXPECT_EQ(s::read(ini, s::cash::SumLast), 1234.5L);
    EXPECT_TRUE(s::has(ini, s::printer::Left.name));
    EXPECT_FALSE(s::has(ini, s::printer::Right.name));
    // readText returns the given text when the key is absent; Interval was never written.
    EXPECT_EQ(s::readText(ini, s::autosave::Interval.name, "2"), "2");
}

TEST(Settings, UnreadableValuesGiveTheKeyDefault) {
    TempHome home;
    // Each value is unreadable for its type: a word for a colour, a comma fraction for an integer,
    // 31 February, and a decimal point where writes use a comma.
    writeAll(home.file("Torg.ini"), "[Service]\r\nColor1=red\r\n[AutoSave]\r\nInterval=2,5\r\n"
                                    "[Waybill]\r\nWaybill Date=31.02.2024\r\n[Cash]\r\nSumLast=12.50\r\n");
    const IniFile ini = s::fileFor(Locations(home.path()), s::IniScope::Program);
    EXPECT_EQ(s::read(ini, s::service::Color1), s::colors::Aqua);
    EXPECT_EQ(s::read(ini, s::autosave::Interval), 2);
    // A default passed by the caller takes the place of the key's own.
    EXPECT_EQ(s::read(ini, s::autosave::Interval, 5), 5);
    EXPECT_EQ(s::read(ini, s::waybill::WaybillDate, QDate(2024, 3, 5)), QDate(2024, 3, 5));
    // "12.50" is refused rather than read as 12.5, because the written form uses a comma.
    EXPECT_EQ(s::read(ini, s::cash::SumLast), 0);
}

TEST(Settings, BaseKeysFollowTheChosenBaseAndShareTheFileWithoutOne) {
    TempHome home;
    Locations where(home.path());
    // No base chosen: both scopes are the program file.
    IniFile program = s::fileFor(where, s::start::Show);
    IniFile base = s::fileFor(where, s::cash::PolNew);
    EXPECT_EQ(program.path(), base.path());
    s::write(program, s::start::Show, false);
    s::write(base, s::cash::PolNew, 6);
    EXPECT_EQ(readAll(home.file("Torg.ini")), "[Start]\r\nShow=0\r\n\r\n[Cash]\r\nPolNew=6\r\n");

    // Two bases: their own [Cash] and [PriceList], the same printer margins.
    QDir().mkpath(home.file("b1"));
    QDir().mkpath(home.file("b2"));
    where.setBase("one", home.file("b1"));
    // With base one chosen, the price-list, options and cash keys go to b1/Torg.ini, while the
    // printer margin stays in the program file.
    IniFile base1 = s::fileFor(where, s::pricelist::Bottle);
    s::write(base1, s::pricelist::Bottle, 1.5L);
    s::write(base1, s::options::SalaryPercent, 10);
    IniFile margins1 = s::fileFor(where, s::printer::Left);
    s::write(margins1, s::printer::Left, "9");
    where.setBase("two", home.file("b2"));
    // No base key was written in base two, so each reads 0. The margin written while base one was
    // chosen still reads "9".
    EXPECT_EQ(s::read(s::fileFor(where, s::pricelist::Bottle), s::pricelist::Bottle), 0);
    EXPECT_EQ(s::read(s::fileFor(where, s::options::SalaryPercent), s::options::SalaryPercent), 0);
    EXPECT_EQ(s::read(s::fileFor(where, s::cash::PolNew), s::cash::PolNew), 0);
    EXPECT_EQ(s::read(s::fileFor(where, s::printer::Left), s::printer::Left), "9");
    // An IniFile keeps the path it was made with, so choosing another base later does not move
    // base1.
    EXPECT_EQ(base1.path(), QDir(home.file("b1")).filePath("Torg.ini"));
    EXPECT_EQ(s::read(base1, s::options::SalaryPercent), 10);
}

TEST(Settings, ColourSchemeCoversTheSixteenKeysOnce) {
    std::set<std::string> scheme, order;
    for (const auto& entry : s::service::Scheme) {
        scheme.insert(std::string(entry.background.name.keyName()));
        scheme.insert(std::string(entry.font.name.keyName()));
    }
    for (const auto& key : s::service::WriteOrder)
        order.insert(std::string(key.name.keyName()));
    // Sixteen distinct names across the background and font of every scheme entry means no key is
    // used twice. WriteOrder must name the same set.
    EXPECT_EQ(scheme.size(), 16u);
    EXPECT_EQ(scheme, order);
    // WriteOrder is not numeric: Color6 comes fourth.
    EXPECT_EQ(std::string(s::service::WriteOrder[3].name.keyName()), "Color6");
}

TEST(Settings, ColourSettingsBatchWritesInTheDocumentedOrder) {
    TempHome home;
    IniFile ini(home.file("Torg.ini"));
    // The batch collects writes and puts them in the file only on commit, one key per line in the
    // order written.
    IniFile::Batch batch = ini.batch();
    for (const auto& key : s::service::WriteOrder)
        s::write(batch, key, key.def);
    batch.commit();
    // Each default is written as the signed integer it holds, in WriteOrder's sequence.
    EXPECT_EQ(readAll(ini.path()),
              "[Service]\r\nColor1=16776960\r\nColor2=65280\r\nColor3=8421376\r\nColor6=-2147483647\r\n"
              "Color7=8388608\r\nColor8=65280\r\nColor4=-2147483624\r\nColor9=8388608\r\nColor5=8388608\r\n"
              "Color51=16777215\r\nColorName=-2147483643\r\nColorNameFont=-2147483640\r\nColorKol=-2147483643\r\n"
              "ColorKolFont=-2147483640\r\nColorBar2=-2147483633\r\nColorBar2Font=-2147483640\r\n");
}
