#pragma once
// The stock sheet's colour scheme: eight (background, font colour) pairs in the order of the
// colour settings list, kept in [Service] of the program's "Torg.ini" (sixteen keys).
//
//   ColorScheme scheme = ColorScheme::read(settings::fileFor(locations, settings::IniScope::Program));
//   toQColor(scheme[ColorScheme::Sum].background);

#include "data/dialogs.h"
#include "data/ini_file.h"

#include <QStringList>

#include <array>

namespace torgal {

struct ColorPair {
    WinColor background = 0;
    WinColor font = 0;
    bool operator==(const ColorPair&) const = default;
};

struct ColorScheme {
    // The entries in list order; what each colours:
    enum Entry {
        Sum = 0,     // sum columns 2, 5, 7, 11
        Price,       // price column 3
        Name,        // name column 0
        Sold,        // sold columns 8, 9
        Quantity,    // quantity columns 1, 4, 6, 10
        CurrentRow,  // the current row
        CurrentCell, // the current cell
        TotalsBar,   // the totals bars and their panels
        Count
    };

    std::array<ColorPair, Count> entries{};

    // The built-in scheme (also what "По у&молчан." restores).
    static ColorScheme defaults();
    // The texts of the settings window's list, in entry order.
    static QStringList entryTexts(); // "Поле 'Сумма'", … "Строка 'Итого'"

    // Reads the sixteen [Service] keys; a missing file or key gives that key's default.
    static ColorScheme read(const IniFile& programIni);
    // Writes the sixteen keys in one batch, in the order the settings window always wrote them
    // (Color1, Color2, Color3, Color6, Color7, Color8, Color4, Color9, Color5, Color51, ColorName,
    // ColorNameFont, ColorKol, ColorKolFont, ColorBar2, ColorBar2Font); the file is created when
    // missing. Throws FileError.
    void write(IniFile& programIni) const;

    const ColorPair& operator[](Entry e) const { return entries[static_cast<std::size_t>(e)]; }
    ColorPair& operator[](Entry e) { return entries[static_cast<std::size_t>(e)]; }
    bool operator==(const ColorScheme&) const = default;
};

} // namespace torgal
