#pragma once
// The price list's options as the renderer reads them from section [PlistOpt] of the program file:
// every key with the renderer's default when missing, and other defaults when there is no file at
// all (a first run prints a sensible sample page).

#include "data/dialogs.h"

#include <QString>
#include <QStringList>

namespace torgal {

class Locations;

struct PriceListOptions {
    bool titpage = true;
    bool contents = true;
    bool sort = true;
    bool newpage = false;
    bool upRow = true;
    bool downRow = true;
    bool morePrice = true;
    bool fieldn = false;
    bool ed = true;
    bool em = true;
    bool dp = true;
    bool two = false;
    QString edname = QStringLiteral("Един. измер");
    QString emname = QStringLiteral("Емкость");
    QString prname = QStringLiteral("Цена(руб)");
    QString dpname = QStringLiteral("Доп. цена");
    QString upRowText;
    QString downRowText;
    QStringList about; // organisation lines of the title page
    QStringList theme; // theme lines of the title page
    int grfsize = 8;   // group headings, points
    bool grfBold = true;
    bool grfItal = false;
    bool grfLine = false;
    WinColor grcolor = -2147483633;  // button face
    WinColor grfcolof = -2147483640; // window text
    int allfsize = 8;                // product lines and contents entries, points
};

// The top caption of a price list printed before the options were ever saved.
inline QString defaultPriceListAddress() { return QStringLiteral("http://www.torgal.example"); }

// The options with no configuration file at all.
PriceListOptions noFilePriceListOptions();

// Reads every key (the program file; the no-file defaults when it does not exist). A font size
// that is no whole number counts as 8.
PriceListOptions loadPriceListOptions(const Locations& locations);

} // namespace torgal
