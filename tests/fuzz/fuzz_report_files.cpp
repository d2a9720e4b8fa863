// The three report-file readers (.mrp, .crp, .wrp) on any bytes: the first byte picks the reader,
// the rest is the file. A file either reads or raises one of our errors; one that reads fills a
// snapshot no bigger than the file can describe (the readers check the counts against the size
// before they read); and the cash report, whose writer takes the snapshot itself, reads back the
// same once written.

#include "fuzz_support.h"

#include "cash/cash_report.h"
#include "data/errors.h"
#include "sheet/sheet_report.h"
#include "waybill/waybill_report.h"

#include <QBuffer>

using namespace torgal;

namespace {

bool sameCash(const TReadReportCash& a, const TReadReportCash& b) {
    auto rows = [](const StringGrid& g) {
        QList<QStringList> out;
        for (int r = 1; r < g.rowCount(); ++r)
            out << g.rowTexts(r);
        return out;
    };
    return a.variant == b.variant && a.date == b.date && a.day == b.day && a.baseName == b.baseName &&
           a.slotTexts == b.slotTexts && rows(a.paidOut) == rows(b.paidOut) && rows(a.debts) == rows(b.debts);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QBuffer in(&file);
    in.open(QIODevice::ReadOnly);
    const qint64 records = file.size();
    try {
        switch (data[0] % 3) {
        case 0: {
            TReportRead1 report;
            readSheetReport(in, report, QStringLiteral("f.mrp"));
            if (qint64(report.grid.rowCount()) * sheetreport::kRecordSize > records + sheetreport::kRecordSize)
                fuzz::broken("a sheet report holds no more rows than its file");
            break;
        }
        case 1: {
            TReadReportCash report;
            ReadCashReport(in, report, QStringLiteral("f.crp"));
            if (qint64(report.paidOut.rowCount() + report.debts.rowCount()) * kCashRecordSize >
                records + kCashRecordSize * 8)
                fuzz::broken("a cash report holds no more rows than its file");
            QByteArray written = CashReportBytes(report, report.variant);
            QBuffer again(&written);
            again.open(QIODevice::ReadOnly);
            TReadReportCash back;
            try {
                ReadCashReport(again, back, QStringLiteral("back.crp"));
            } catch (const Error& e) {
                fuzz::broken("a cash report written back is readable", e.text());
            }
            if (!sameCash(report, back))
                fuzz::broken("a cash report written back reads the same");
            break;
        }
        default: {
            WaybillReport report;
            OpenReport(in, QStringLiteral("f.wrp"), report);
            if (qint64(report.lines.rowCount()) * 99 > records + 99 * 8)
                fuzz::broken("a waybill holds no more lines than its file");
            break;
        }
        }
    } catch (const Error&) {
    }
    return 0;
}
