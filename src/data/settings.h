#pragma once
// Every key of the two "Torg.ini" files: its file, section, name, type and default. Code reads and
// writes settings only through these keys, so no other file spells a section or key name.
//
//   IniFile ini = settings::fileFor(locations, settings::autosave::Interval);
//   if (ini.exists()) minutes = settings::read(ini, settings::autosave::Interval);
//   settings::write(ini, settings::printer::Left, text);

#include "data/ini_file.h"

#include <QDate>
#include <QString>

#include <array>
#include <stdexcept>
#include <string_view>

namespace torgal {

class Locations;

namespace settings {

// The program file (program directory) or the base file (current base directory); the same file
// when no base was chosen.
enum class IniScope { Program, Base };

// Where a key lives. Names are short ASCII words held inline, so keys made at run time
// ("Event3", "Naim1Color", "titabout12") are plain values like the fixed ones.
class KeyName {
public:
    static constexpr std::size_t kMaxLength = 23;

    constexpr KeyName(IniScope scope, const char* section, std::string_view key) : scope_(scope), section_(section) {
        append(key);
    }
    constexpr KeyName(IniScope scope, const char* section, std::string_view key, std::string_view suffix)
        : scope_(scope), section_(section) {
        append(key);
        append(suffix);
    }
    // A numbered key: "Event" + 3 -> "Event3".
    constexpr KeyName(IniScope scope, const char* section, std::string_view key, int number)
        : scope_(scope), section_(section) {
        append(key);
        if (number < 0)
            throw std::invalid_argument("negative key number");
        char digits[12] = {};
        std::size_t n = 0;
        do {
            digits[n++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        while (n > 0)
            append(std::string_view(&digits[--n], 1));
    }

    constexpr IniScope scope() const { return scope_; }
    constexpr std::string_view sectionName() const { return section_; }
    constexpr std::string_view keyName() const { return std::string_view(key_, length_); }
    QString section() const { return QString::fromLatin1(section_); }
    QString key() const { return QString::fromLatin1(key_, static_cast<qsizetype>(length_)); }

private:
    constexpr void append(std::string_view text) {
        if (length_ + text.size() > kMaxLength)
            throw std::length_error("key name too long");
        for (char c : text)
            key_[length_++] = c;
    }

    IniScope scope_;
    const char* section_;
    char key_[kMaxLength + 1] = {};
    std::size_t length_ = 0;
};

struct BoolKey {
    KeyName name;
    bool def;
};
struct IntKey {
    KeyName name;
    int def;
};
struct FloatKey {
    KeyName name;
    long double def;
};
struct TextKey {
    KeyName name;
    const char* def; // UTF-8
};
struct ColorKey {
    KeyName name;
    qint32 def; // RGB (red lowest) or a system colour (top bit set): see colours below
};
// The default of a date key is today: the reader passes it from its Clock.
struct DateKey {
    KeyName name;
};

// Windows colour values the defaults use.
namespace colors {
inline constexpr qint32 Black = 0;
inline constexpr qint32 White = 16777215;
inline constexpr qint32 Aqua = 16776960;
inline constexpr qint32 Lime = 65280;
inline constexpr qint32 Navy = 8388608;
inline constexpr qint32 Teal = 8421376;
// System colours: the top bit plus the system colour's index.
inline constexpr qint32 SysDesktop = -2147483647;    // index 1
inline constexpr qint32 SysWindow = -2147483643;     // index 5
inline constexpr qint32 SysWindowText = -2147483640; // index 8
inline constexpr qint32 SysButtonFace = -2147483633; // index 15
inline constexpr qint32 SysInfoBack = -2147483624;   // index 24, tool-tip background
} // namespace colors

namespace detail {
constexpr KeyName program(const char* section, std::string_view key) { return {IniScope::Program, section, key}; }
constexpr KeyName base(const char* section, std::string_view key) { return {IniScope::Base, section, key}; }
} // namespace detail

// ---- Program file

namespace start {
inline constexpr BoolKey Show{detail::program("Start", "Show"), true};
}

namespace autosave {
inline constexpr IntKey Interval{detail::program("AutoSave", "Interval"), 2}; // minutes 0..99
}

namespace printer {
inline constexpr BoolKey Nulls{detail::program("Printer", "Nulls"), true};
inline constexpr TextKey Left{detail::program("Printer", "Left"), "4"};
inline constexpr TextKey Right{detail::program("Printer", "Right"), "1"};
inline constexpr TextKey Day{detail::program("Printer", "Day"), "Понедельник"};
// The date the stored day was chosen for: the day holds only while the report date is that date
// (a key of our own; the older program ignores it).
inline constexpr DateKey DayDate{detail::program("Printer", "DayDate")};
} // namespace printer

namespace personnel {
inline constexpr TextKey Sender{detail::program("Personnel", "Sender"), ""};
inline constexpr TextKey Addressee{detail::program("Personnel", "Addressee"), ""};
} // namespace personnel

namespace waybill {
inline constexpr DateKey WaybillDate{detail::program("Waybill", "Waybill Date")};
}

namespace options {
inline constexpr TextKey Password{detail::program("Options", "Password"), ""};
inline constexpr TextKey IP{detail::program("Options", "I.P"), ""};
inline constexpr TextKey Svid{detail::program("Options", "Svid"), ""};
inline constexpr TextKey Quantity{detail::program("Options", "Quantity"), "3 x 4"};
inline constexpr TextKey Quan1{detail::program("Options", "Quan1"), "3"};
inline constexpr TextKey Quan2{detail::program("Options", "Quan2"), "4"};
inline constexpr TextKey XL{detail::program("Options", "XL"), "1"};
inline constexpr TextKey XW{detail::program("Options", "XW"), "1"};
inline constexpr BoolKey AddPrice{detail::program("Options", "AddPrice"), false};
// Price tags carry the product's barcode (the options dialog's "Штрихкод на ценнике").
inline constexpr BoolKey Barcode{detail::program("Options", "Barcode"), true};
// Base file, although in the same section name.
inline constexpr FloatKey SalaryPercent{detail::base("Options", "SalaryPercent"), 0};
} // namespace options

// Price-tag fonts: four keys per tag element (element + "Color", "Size", "Name", "Style"),
// defaults as the price-tag renderer has them.
namespace fonts {
enum class Element { Name, Svid, Date, Naim1, Naim2, Kol, Price, Emc, MadeIn, DopPrice };
inline constexpr std::array<Element, 10> Elements = {Element::Name,   Element::Svid,    Element::Date,  Element::Naim1,
                                                     Element::Naim2,  Element::Kol,     Element::Price, Element::Emc,
                                                     Element::MadeIn, Element::DopPrice};
constexpr std::string_view elementName(Element e) {
    constexpr std::string_view names[] = {"Name", "Svid",  "Date", "Naim1",  "Naim2",
                                          "Kol",  "Price", "Emc",  "MadeIn", "DopPrice"};
    return names[static_cast<int>(e)];
}

inline constexpr ColorKey BackColor{detail::program("Fonts", "BackColor"), colors::White};
constexpr ColorKey colorKey(Element e) {
    return {{IniScope::Program, "Fonts", elementName(e), "Color"}, colors::Black};
}
constexpr IntKey sizeKey(Element e) {
    const int size = e == Element::Naim1 || e == Element::Naim2 ? 26 : e == Element::Price ? 32 : 10;
    return {{IniScope::Program, "Fonts", elementName(e), "Size"}, size};
}
constexpr TextKey nameKey(Element e) { return {{IniScope::Program, "Fonts", elementName(e), "Name"}, "Arial Cyr"}; }
// "[]", "[fsBold]", "[fsItalic]" or "[fsBold,fsItalic]".
constexpr TextKey styleKey(Element e) { return {{IniScope::Program, "Fonts", elementName(e), "Style"}, "[]"}; }
} // namespace fonts

// The stock sheet's colour scheme.
namespace service {
inline constexpr ColorKey Color1{detail::program("Service", "Color1"), colors::Aqua};
inline constexpr ColorKey Color2{detail::program("Service", "Color2"), colors::Lime};
inline constexpr ColorKey Color3{detail::program("Service", "Color3"), colors::Teal};
inline constexpr ColorKey Color4{detail::program("Service", "Color4"), colors::SysInfoBack};
inline constexpr ColorKey Color5{detail::program("Service", "Color5"), colors::Navy};
inline constexpr ColorKey Color6{detail::program("Service", "Color6"), colors::SysDesktop};
inline constexpr ColorKey Color7{detail::program("Service", "Color7"), colors::Navy};
inline constexpr ColorKey Color8{detail::program("Service", "Color8"), colors::Lime};
inline constexpr ColorKey Color9{detail::program("Service", "Color9"), colors::Navy};
inline constexpr ColorKey Color51{detail::program("Service", "Color51"), colors::White};
inline constexpr ColorKey ColorName{detail::program("Service", "ColorName"), colors::SysWindow};
inline constexpr ColorKey ColorNameFont{detail::program("Service", "ColorNameFont"), colors::SysWindowText};
inline constexpr ColorKey ColorKol{detail::program("Service", "ColorKol"), colors::SysWindow};
inline constexpr ColorKey ColorKolFont{detail::program("Service", "ColorKolFont"), colors::SysWindowText};
inline constexpr ColorKey ColorBar2{detail::program("Service", "ColorBar2"), colors::SysButtonFace};
inline constexpr ColorKey ColorBar2Font{detail::program("Service", "ColorBar2Font"), colors::SysWindowText};

// The eight (background, font colour) entries in the order of the colour settings list.
struct SchemeEntry {
    ColorKey background;
    ColorKey font;
};
inline constexpr std::array<SchemeEntry, 8> Scheme = {{
    {Color1, Color6},           // sum columns
    {Color2, Color7},           // price
    {ColorName, ColorNameFont}, // name
    {Color4, Color9},           // sold
    {ColorKol, ColorKolFont},   // quantities
    {Color3, Color8},           // current row
    {Color5, Color51},          // current cell
    {ColorBar2, ColorBar2Font}, // totals bars
}};
// The order in which the colour settings window writes the sixteen keys.
inline constexpr std::array<ColorKey, 16> WriteOrder = {
    Color1, Color2,  Color3,    Color6,        Color7,   Color8,       Color4,    Color9,
    Color5, Color51, ColorName, ColorNameFont, ColorKol, ColorKolFont, ColorBar2, ColorBar2Font};
} // namespace service

namespace eventlist {
inline constexpr int EventCount = 13;
constexpr BoolKey event(int index) { return {{IniScope::Program, "EventList", "Event", index}, true}; } // 0..12
inline constexpr IntKey Period{detail::program("EventList", "Period"), 2};                              // days 0..99
} // namespace eventlist

// Price-list options; defaults are the renderer's for a missing key.
namespace plistopt {
inline constexpr BoolKey titpage{detail::program("PlistOpt", "titpage"), true};
inline constexpr BoolKey contents{detail::program("PlistOpt", "contents"), true};
inline constexpr BoolKey Sort{detail::program("PlistOpt", "Sort"), true};
inline constexpr BoolKey newpage{detail::program("PlistOpt", "newpage"), false};
inline constexpr BoolKey UpRow{detail::program("PlistOpt", "UpRow"), true};
inline constexpr BoolKey DownRow{detail::program("PlistOpt", "DownRow"), true};
inline constexpr BoolKey MorePrice{detail::program("PlistOpt", "MorePrice"), true};
inline constexpr BoolKey fieldn{detail::program("PlistOpt", "fieldn"), false};
inline constexpr BoolKey ed{detail::program("PlistOpt", "ed"), true};
inline constexpr BoolKey em{detail::program("PlistOpt", "em"), true};
inline constexpr BoolKey dp{detail::program("PlistOpt", "dp"), true};
inline constexpr BoolKey two{detail::program("PlistOpt", "two"), false};
inline constexpr BoolKey grfBold{detail::program("PlistOpt", "grfBold"), true};
inline constexpr BoolKey drfItal{detail::program("PlistOpt", "drfItal"), false};
inline constexpr BoolKey grfline{detail::program("PlistOpt", "grfline"), false};
inline constexpr TextKey edname{detail::program("PlistOpt", "edname"), "Един. измер"};
inline constexpr TextKey emname{detail::program("PlistOpt", "emname"), "Емкость"};
inline constexpr TextKey prname{detail::program("PlistOpt", "prname"), "Цена(руб)"};
inline constexpr TextKey dpname{detail::program("PlistOpt", "dpname"), "Доп. цена"};
inline constexpr TextKey UpRowText{detail::program("PlistOpt", "UpRowText"), ""};
inline constexpr TextKey DownRowText{detail::program("PlistOpt", "DownRowText"), ""};
inline constexpr IntKey m1Count{detail::program("PlistOpt", "m1Count"), 0};
inline constexpr IntKey m2Count{detail::program("PlistOpt", "m2Count"), 0};
constexpr TextKey titabout(int line) { return {{IniScope::Program, "PlistOpt", "titabout", line}, ""}; }
constexpr TextKey titTheme(int line) { return {{IniScope::Program, "PlistOpt", "titTheme", line}, ""}; }
inline constexpr TextKey grfsize{detail::program("PlistOpt", "grfsize"), "8"};
inline constexpr TextKey allfsize{detail::program("PlistOpt", "allfsize"), "8"};
inline constexpr ColorKey grcolor{detail::program("PlistOpt", "grcolor"), colors::SysButtonFace};
inline constexpr ColorKey grfcolof{detail::program("PlistOpt", "grfcolof"), colors::SysWindowText};
} // namespace plistopt

// ---- Base file

namespace cash {
inline constexpr FloatKey SumLast{detail::base("Cash", "SumLast"), 0}; // shown with two decimals
inline constexpr IntKey PolNew{detail::base("Cash", "PolNew"), 0};
inline constexpr IntKey PakNew{detail::base("Cash", "PakNew"), 0};
inline constexpr IntKey PosNew{detail::base("Cash", "PosNew"), 0};
inline constexpr IntKey PolPrix{detail::base("Cash", "PolPrix"), 0};
inline constexpr IntKey PolRasx{detail::base("Cash", "PolRasx"), 0};
inline constexpr IntKey PakPrix{detail::base("Cash", "PakPrix"), 0};
inline constexpr IntKey PakRasx{detail::base("Cash", "PakRasx"), 0};
inline constexpr IntKey PosRasx{detail::base("Cash", "PosRasx"), 0};
inline constexpr IntKey PosOst{detail::base("Cash", "PosOst"), 0};
inline constexpr IntKey PolOst{detail::base("Cash", "PolOst"), 0}; // written only
inline constexpr IntKey PakOst{detail::base("Cash", "PakOst"), 0}; // written only
} // namespace cash

// The day archive: how many archived days to keep (0: every day).
namespace archive {
inline constexpr IntKey Days{detail::base("Archive", "Days"), 0};
}

// Publishing closed days to the central database: a libpq connection string (never with a
// password) and the point's name there (default: the base's registered name).
namespace publish {
inline constexpr TextKey Database{detail::base("Publish", "Database"), ""};
inline constexpr TextKey Point{detail::base("Publish", "Point"), ""};
} // namespace publish

namespace pricelist {
inline constexpr FloatKey Bottle{detail::base("PriceList", "Bottle"), 0};
inline constexpr FloatKey BoxPolymer{detail::base("PriceList", "BoxPolymer"), 0};
inline constexpr FloatKey BoxPack{detail::base("PriceList", "BoxPack"), 0};
} // namespace pricelist

// ---- Access

// The file a scope (or a key) lives in.
IniFile fileFor(const Locations& locations, IniScope scope);
inline IniFile fileFor(const Locations& locations, const KeyName& key) { return fileFor(locations, key.scope()); }
template <typename K> IniFile fileFor(const Locations& locations, const K& key) {
    return fileFor(locations, key.name.scope());
}

// Typed reads: a missing file or key, or a text of the wrong form, gives the key's default or,
// in the second form, the default the reader passes (a dialog keeping its current value).
bool read(const IniFile& ini, const BoolKey& key);
bool read(const IniFile& ini, const BoolKey& key, bool def);
int read(const IniFile& ini, const IntKey& key);
int read(const IniFile& ini, const IntKey& key, int def);
long double read(const IniFile& ini, const FloatKey& key);
long double read(const IniFile& ini, const FloatKey& key, long double def);
QString read(const IniFile& ini, const TextKey& key);
QString read(const IniFile& ini, const TextKey& key, const QString& def);
qint32 read(const IniFile& ini, const ColorKey& key);
qint32 read(const IniFile& ini, const ColorKey& key, qint32 def);
QDate read(const IniFile& ini, const DateKey& key, const QDate& today);
// Any key as its stored text (the parameters dialog reads the autosave interval so).
QString readText(const IniFile& ini, const KeyName& key, const QString& def);
bool has(const IniFile& ini, const KeyName& key);

// Typed writes, to a file or a batch of writes. Throw FileError.
void write(IniWriter& ini, const BoolKey& key, bool value);
void write(IniWriter& ini, const IntKey& key, qint64 value);
void write(IniWriter& ini, const FloatKey& key, long double value);
void write(IniWriter& ini, const TextKey& key, const QString& value);
void write(IniWriter& ini, const ColorKey& key, qint32 value);
void write(IniWriter& ini, const DateKey& key, const QDate& value);

} // namespace settings
} // namespace torgal
