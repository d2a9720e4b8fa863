/*
 * Builds the price list's options from the stored keys for the renderer. If the file that the
 * titpage key belongs to does not exist, a fixed sample set is returned. Otherwise every key is
 * read from that one file, each title-page line list is read up to its stored count, and the two
 * font sizes go through a fallback to 8.
 */
#include "pricing/plist_options.h"

#include "data/decimal.h"
#include "data/settings.h"

namespace torgal {

namespace {

// A text that tryToInteger cannot convert gives 8, the same size the struct starts with. For
// example, "12" gives 12 and an empty text gives 8.
int fontSize(const QString& text) {
    qint64 v = 0;
    return fmt::tryToInteger(text, v) ? int(v) : 8;
}

} // namespace

// Only the two captions and the two one-line title-page lists differ from the struct's defaults.
// Every flag, column name, size and colour keeps its member initialiser.
PriceListOptions noFilePriceListOptions() {
    PriceListOptions o;
    o.upRowText = defaultPriceListAddress();
    o.downRowText = QStringLiteral("Цены указаны с учетом НДС");
    o.about = QStringList{QStringLiteral("Название, адрес")};
    o.theme = QStringList{QStringLiteral("Тема прайса")};
    return o;
}

PriceListOptions loadPriceListOptions(const Locations& locations) {
    namespace k = settings::plistopt;
    const IniFile ini = settings::fileFor(locations, k::titpage);
    // A missing file yields the sample set, not the bare struct, whose captions and title-page
    // lists would be empty.
    if (!ini.exists())
        return noFilePriceListOptions();
    PriceListOptions o;
    o.titpage = settings::read(ini, k::titpage);
    o.contents = settings::read(ini, k::contents);
    o.sort = settings::read(ini, k::Sort);
    o.newpage = settings::read(ini, k::newpage);
    o.upRow = settings::read(ini, k::UpRow);
    o.downRow = settings::read(ini, k::DownRow);
    o.morePrice = settings::read(ini, k::MorePrice);
    o.fieldn = settings::read(ini, k::fieldn);
    o.ed = settings::read(ini, k::ed);
    o.em = settings::read(ini, k::em);
    o.dp = settings::read(ini, k::dp);
    o.two = settings::read(ini, k::two);
    o.edname = settings::read(ini, k::edname);
    o.emname = settings::read(ini, k::emname);
    o.prname = settings::read(ini, k::prname);
    o.dpname = settings::read(ini, k::dpname);
    o.upRowText = settings::read(ini, k::UpRowText);
    o.downRowText = settings::read(ini, k::DownRowText);
    // Each count is read before its lines: m1Count lines titabout(0) … titabout(m1-1) make the
    // organisation list. A count of 0 or less leaves the list empty.
    const int m1 = settings::read(ini, k::m1Count);
    for (int i = 0; i < m1; ++i)
        o.about << settings::read(ini, k::titabout(i));
    const int m2 = settings::read(ini, k::m2Count);
    for (int i = 0; i < m2; ++i)
        o.theme << settings::read(ini, k::titTheme(i));
    o.grfsize = fontSize(settings::read(ini, k::grfsize));
    o.allfsize = fontSize(settings::read(ini, k::allfsize));
    o.grfBold = settings::read(ini, k::grfBold);
    // grfItal is filled from the key drfItal, the same key the dialog writes its italic box to.
    o.grfItal = settings::read(ini, k::drfItal);
    o.grfLine = settings::read(ini, k::grfline);
    o.grcolor = settings::read(ini, k::grcolor);
    o.grfcolof = settings::read(ini, k::grfcolof);
    return o;
}

} // namespace torgal
