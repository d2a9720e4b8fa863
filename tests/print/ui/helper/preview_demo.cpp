// The printing house's windows on a made-up document of three pages, for trying them on a
// desktop by hand:
//   print_preview_demo [KIND]        the preview of report kind KIND (0..8, default 0)
//   print_preview_demo --params      the print parameters dialog alone
//   print_preview_demo --pdf OUT     the document as PDF through the printing house
//   print_preview_demo --print       the document on the default printer, with the abort window

#include "data/clock.h"
#include "data/locations.h"
#include "data/services.h"
#include "platform/fonts.h"
#include "platform/qt_dialogs.h"
#include "print/ui/qt_print_house.h"
#include "print/ui/qt_printer.h"
#include "print_test_support.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace torgal;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installFontSubstitutes();
    QTemporaryDir home;
    Locations locations(home.path());
    QtDialogs dialogs;
    SystemClock clock;
    Services services{locations, dialogs, clock};
    QtPrintHouse house(services, std::make_unique<QtPrinterAccess>());
    test::PagesDocument doc;
    doc.pages.pages = 3;
    for (int k = 0; k < kReportKinds; ++k)
        house.dispatcher().setDocument(ReportKind(k), &doc);

    const QStringList args = app.arguments();
    if (args.size() > 1 && args[1] == QLatin1String("--params")) {
        std::printf("%s\n", house.askParams(ParamsUse::Print) ? "accepted" : "cancelled");
        return 0;
    }
    if (args.size() > 2 && args[1] == QLatin1String("--pdf")) {
        house.printToPdf(ReportKind::Sheet, args[2]);
        return 0;
    }
    if (args.size() > 1 && args[1] == QLatin1String("--print")) {
        house.print(ReportKind::Sheet);
        return 0;
    }
    const int kind = args.size() > 1 ? args[1].toInt() : 0;
    house.preview(ReportKind(kind));
    return 0;
}
