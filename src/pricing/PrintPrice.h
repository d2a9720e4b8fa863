#pragma once
// Price tags (report kind 4): small framed cards, one per copy of a marked catalogue product, laid
// out in a fixed grid of `Quan1` across and `Quan2` down on every sheet. The products come from the
// catalogue editor's working copy, the layout, margins, identification lines and fonts from the
// program directory's "Torg.ini" (read at every drawing), the date from the print parameters.
//
// The tag list is built once per document (the preview's snapshot, or a print) and page turns
// reuse it, so a preview page of a catalogue with thousands of marked products draws at once.

#include "data/dialogs.h"
#include "data/settings.h"
#include "print/dispatcher.h"
#include "print/renderer.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace torgal {

class Locations;
class StringGrid;

namespace pricing {

using settings::fonts::Element;
inline constexpr int kElements = static_cast<int>(settings::fonts::Elements.size());

// The layouts of the options dialog and their counts across and down.
struct TagLayout {
    const char16_t* text;
    int across;
    int down;
};
inline constexpr std::array<TagLayout, 7> kLayouts = {{{u"1 x 2", 1, 2},
                                                       {u"2 x 2", 2, 2},
                                                       {u"2 x 3", 2, 3},
                                                       {u"3 x 3", 3, 3},
                                                       {u"3 x 4", 3, 4},
                                                       {u"4 x 4", 4, 4},
                                                       {u"4 x 5", 4, 5}}};
// The layout with this exact text; nothing for any other text.
std::optional<TagLayout> findLayout(const QString& text);

// A style key's text as bold and italic; nothing for a text that is none of the four forms
// ("[]", "[fsBold]", "[fsItalic]", "[fsBold,fsItalic]"), which leaves a font's style as it is.
struct TagStyle {
    bool bold = false;
    bool italic = false;
};
std::optional<TagStyle> parseStyle(const QString& text);
// The style key's text of a font; nothing when it has no such form (underline, strike-out).
std::optional<QString> styleText(const FontSpec& font);

// An element's font as "[Fonts]" stores it.
struct StoredFont {
    WinColor color = 0;
    int size = 10;
    QString face = QStringLiteral("Arial Cyr");
    std::optional<TagStyle> style; // nothing: the font keeps the style set before it
};

// What the renderer reads of "Torg.ini" at every drawing.
struct TagSettings {
    bool fileExists = false; // without the file the stored fonts are not applied
    QString ip, svid;
    bool addPrice = false;
    bool barcode = true; // [Options] Barcode: the product's barcode on the tag
    int across = 3, down = 4, xl = 1, xw = 1;
    WinColor background = settings::colors::White;
    std::array<StoredFont, kElements> fonts;

    const StoredFont& font(Element e) const { return fonts[static_cast<std::size_t>(e)]; }
};
TagSettings loadTagSettings(const Locations& locations);

// The position of every tag of a sheet, in device pixels of the page.
struct TagBox {
    int left, top, right, bottom;
};
struct TagGeometry {
    long double u = 3;  // R ÷ 100
    long double mx = 0; // horizontal margin
    long double my = 0; // vertical margin
    int tw = 0, th = 0; // tag width and height
    long double v = 3;  // vertical unit
    int p = 0;          // inner margin [6·v]
    int across = 3, down = 4;

    TagBox box(int k) const;        // tag k of a page, from 0
    int units(long double n) const; // [n·v]
};
// R = the resolution in dpi (300 when it cannot be queried).
TagGeometry tagGeometry(const TagSettings& s, int pageWidth, int pageHeight, int resolution);

// "12,50" -> "12р. 50к.": the text before the first comma, "р. ", the two characters after it, "к.".
QString priceText(const QString& price);

// The tags of the catalogue working copy: for every product row with a mark other than empty and
// "0", the row's texts of columns 3-9 and its first barcode, mark times. Rows are kept as runs,
// not copies per tag.
class TagList {
public:
    // Throws ConversionError for a mark that is no whole number.
    void build(const StringGrid& catalogue);
    qint64 count() const { return count_; }
    // Columns 3-9 of tag `index` (from 0): price, Naim1, Naim2, Kol, Emc, MadeIn, DopPrice; then
    // the first barcode (empty when none).
    const QStringList& tag(qint64 index) const;

private:
    struct Run {
        qint64 first; // index of the run's first tag
        QStringList texts;
    };
    std::vector<Run> runs_;
    qint64 count_ = 0;
};

class PriceTagRenderer : public Renderer {
public:
    using GridSource = std::function<const StringGrid*()>;
    using DateSource = std::function<QString()>;

    // `catalogue` gives the working copy (null: no products); `date` the print parameters' date text.
    PriceTagRenderer(const Locations& locations, GridSource catalogue, DateSource date);

    // The tag list is built again at the next drawing.
    void invalidate() { stale_ = true; }
    const TagList& tags() const { return tags_; }
    const TagSettings& lastSettings() const { return settings_; }

    int paginate(const RenderTarget& target) override;
    void drawPage(const RenderTarget& target, int page) override;
    // Without tags the preview still clears its page, so it shows a blank sheet.
    int previewPage(const RenderTarget& target, int page) override;
    // A print takes the products as they are now.
    void print(PrintJob& job, const PageSelection& selection, const std::function<void()>& started = {}) override;

private:
    void drawTag(const RenderTarget& target, const TagGeometry& g, int k, const QStringList& texts,
                 const QString& date);

    const Locations& locations_;
    GridSource catalogue_;
    DateSource date_;
    TagList tags_;
    bool stale_ = true;
    TagSettings settings_;
};

// The document of kind 4: the price tags of the catalogue working copy. The snapshot is the tag
// list, taken when the preview opens and after "П&ринять".
class PriceTagDocument : public ReportDocument {
public:
    PriceTagDocument(const Locations& locations, PriceTagRenderer::GridSource catalogue,
                     PriceTagRenderer::DateSource date)
        : renderer_(locations, std::move(catalogue), std::move(date)) {}

    Renderer& renderer() override { return renderer_; }
    void takeSnapshot() override { renderer_.invalidate(); }
    PriceTagRenderer& tagRenderer() { return renderer_; }

private:
    PriceTagRenderer renderer_;
};

} // namespace pricing
} // namespace torgal
