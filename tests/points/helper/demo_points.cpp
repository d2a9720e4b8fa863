// Two made-up points for trying the publishing by hand:
//   torgal_points_demo DIR "CONNINFO"
// makes the bases DIR/market ("Рынок", three closed days) and DIR/station ("Вокзал", two closed
// days) with their archives, both publishing to CONNINFO. Then:
//   torgal-base publish DIR/market; torgal-base publish DIR/station
//   torgal-base points "CONNINFO" --csv points.csv

#include "data/errors.h"
#include "data/locations.h"
#include "points/publish.h"
#include "support/points_fixture.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace torgal;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: torgal_points_demo DIR CONNINFO\n", stderr);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const struct {
        const char* folder;
        const char* point;
        QDate first;
        int days;
        int products;
    } demo[] = {{"market", "Рынок", QDate(2026, 12, 8), 3, 6}, {"station", "Вокзал", QDate(2026, 12, 9), 2, 4}};
    try {
        for (const auto& p : demo) {
            const QString base = QDir(dir).filePath(QString::fromLatin1(p.folder));
            test::archiveFixtureDays(base, p.first, p.days, p.products);
            Locations loc(base);
            loc.setBase(QString::fromUtf8(p.point), base);
            points::writePublishSettings(loc, {QString::fromLocal8Bit(argv[2]), QString::fromUtf8(p.point)});
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.text().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
