/*
 * Turns 13 or 8 digits into runs of bars and draws them on a Canvas in whole device pixels per
 * module. encodeEan has zint encode the digits, checks the symbol's width and collapses each run
 * of dark modules into one EanBar marked as guard or not. eanModuleWidth picks a pixel module for
 * the space given, between the scanner minimum and twice nominal. drawEan uses that module to fill
 * the bars and to size and place the digit groups under them.
 */
#include "print/ean_bars.h"

#include "data/errors.h"
#include "print/canvas.h"

#include <zint.h>

#include <cmath>
#include <memory>

namespace torgal {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

// zint packs a row's modules as bits, lowest first: module x is bit x & 7 of byte x >> 3 of the
// first row.
bool moduleSet(const zint_symbol& s, int x) { return (s.encoded_data[0][x >> 3] >> (x & 7)) & 1; }

// Guard bars of the two EAN forms: start, centre and end patterns, in modules.
bool isGuardModule(int modules, int x) {
    // Guards are 3 modules at each end and 5 in the middle. The middle guard starts after 3 + 6 ×
    // 7 = 45 modules for EAN-13 and after 3 + 4 × 7 = 31 for EAN-8.
    const int centre = modules == 95 ? 45 : 31;
    return x < 3 || (x >= centre && x < centre + 5) || x >= modules - 3;
}

constexpr double kNominalModuleMm = 0.33;

} // namespace

EanSymbol encodeEan(const QString& digits) {
    const QByteArray data = digits.toLatin1();
    if (data.size() != 13 && data.size() != 8)
        throw ConversionError(QStringLiteral("Штрихкод «%1» нельзя напечатать: нужно 13 или 8 цифр").arg(digits));
    std::unique_ptr<zint_symbol, SymbolDeleter> s(ZBarcode_Create());
    if (!s)
        throw ConversionError(QStringLiteral("Штрихкод «%1» нельзя напечатать: нет памяти").arg(digits));
    s->symbology = BARCODE_EANX_CHK; // zint checks the check digit we give it
    s->show_hrt = 0;
    const int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    const int expected = data.size() == 13 ? 95 : 67;
    // Besides zint's own errors, a symbol whose width is not 95 modules for 13 digits or 67 for 8
    // is refused.
    if (rc >= ZINT_ERROR || s->rows < 1 || s->width != expected)
        throw ConversionError(
            QStringLiteral("Штрихкод «%1» нельзя напечатать: %2").arg(digits, QString::fromLatin1(s->errtxt)));

    EanSymbol symbol;
    symbol.digits = digits;
    symbol.modules = s->width;
    symbol.quietLeft = symbol.modules == 95 ? 11 : 7;
    symbol.quietRight = 7;
    for (int x = 0; x < s->width;) {
        if (!moduleSet(*s, x)) {
            ++x;
            continue;
        }
        // A bar is a guard when its first module is one; the run then grows while the modules stay
        // dark.
        EanBar bar{x, 0, isGuardModule(symbol.modules, x)};
        while (x < s->width && moduleSet(*s, x))
            ++x, ++bar.width;
        symbol.bars.push_back(bar);
    }
    return symbol;
}

// At 300 dpi: 0.33 × 0.8 × 300 ÷ 25.4 ≈ 3.12, rounded up to 4 pixels. The tiny subtraction keeps
// an exact whole result from being pushed up a pixel by floating error.
int eanMinimumModule(int dpi) { return int(std::ceil(kNominalModuleMm * 0.8 * dpi / 25.4 - 1e-9)); }

int eanModuleWidth(const EanSymbol& symbol, int width, int dpi) {
    const int widest = std::max(eanMinimumModule(dpi), int(kNominalModuleMm * 2.0 * dpi / 25.4));
    const int fits = symbol.totalModules() > 0 ? width / symbol.totalModules() : 0;
    // At 300 dpi an EAN-13 needs 11 + 95 + 7 = 113 modules, and the widest module is 7 pixels. For
    // 600 pixels the module is 600 ÷ 113 = 5; for 400 pixels only 3 fit, which is below the
    // minimum of 4, so the result is 0.
    const int module = std::min(fits, widest);
    return module >= eanMinimumModule(dpi) ? module : 0;
}

void drawEan(Canvas& canvas, const EanSymbol& symbol, int left, int top, int module, int barHeight,
             const FontSpec& font) {
    const int x0 = left + symbol.quietLeft * module;
    const int textHeight = eanTextHeight(module);
    const int guardDrop = textHeight / 2;
    canvas.setPen(0, PenStyle::Clear);
    canvas.setBrush(0, BrushStyle::Solid);
    for (const EanBar& bar : symbol.bars)
        canvas.fillRect(x0 + bar.start * module, top, x0 + (bar.start + bar.width) * module,
                        top + barHeight + (bar.guard ? guardDrop : 0));

    // The digits: the largest size whose group fits between the guards and whose height fits
    // under the bars.
    const bool ean13 = symbol.modules == 95;
    const int groupDigits = ean13 ? 6 : 4;
    // Each group's slot is its 7-module digits less 2 modules, for example 40 modules for six
    // digits, so neighbouring text stays clear of the guards.
    const int groupWidth = (groupDigits * 7 - 2) * module;
    const QString first = ean13 ? symbol.digits.left(1) : QString();
    const QString leftGroup = symbol.digits.mid(ean13 ? 1 : 0, groupDigits);
    const QString rightGroup = symbol.digits.mid(ean13 ? 7 : 4, groupDigits);
    FontSpec f = font;
    f.bold = false;
    f.italic = false;
    f.underline = false;
    const int ppi = std::max(1, canvas.pixelsPerInch());
    f.points = std::max(1, textHeight * 72 / ppi);
    canvas.setFont(f);
    while (f.points > 1 && (canvas.textWidth(leftGroup) > groupWidth || canvas.textWidth(rightGroup) > groupWidth ||
                            canvas.textHeight(leftGroup) > textHeight)) {
        --f.points;
        canvas.setFont(f);
    }
    canvas.setBrush(0xFFFFFF, BrushStyle::Clear);
    const int textTop = top + barHeight + std::max(0, (textHeight - canvas.textHeight(leftGroup)) / 2);
    // Each group is centred on its half: modules 3 to 45 centre on 24 for EAN-13, and modules 3 to
    // 31 centre on 17 for EAN-8. The right halves centre the same way from module 50 or 36.
    const int centreLeft = x0 + (ean13 ? 3 + 21 : 3 + 14) * module;
    const int centreRight = x0 + (ean13 ? 50 + 21 : 36 + 14) * module;
    canvas.textOut(centreLeft - canvas.textWidth(leftGroup) / 2, textTop, leftGroup);
    canvas.textOut(centreRight - canvas.textWidth(rightGroup) / 2, textTop, rightGroup);
    if (!first.isEmpty())
        canvas.textOut(x0 - module - canvas.textWidth(first), textTop, first);
}

} // namespace torgal
