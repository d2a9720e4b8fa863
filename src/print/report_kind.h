#pragma once
// The nine documents the program prints, by the byte the dispatchers select them with, and what
// each kind means to the preview: its caption, its journal event and its report file.

#include "data/journal_event.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace torgal {

enum class ReportKind : std::uint8_t {
    Sheet = 0,             // stock sheet table (sheet renderer, mode 0)
    Cash1 = 1,             // cash report, variant 1
    WaybillShift = 2,      // waybill: all incoming of the shift
    WaybillLast = 3,       // waybill: last incoming
    PriceTags = 4,         // price tags
    TransitionWaybill = 5, // sheet renderer, mode 1
    TransferRegister = 6,  // sheet renderer, mode 2
    PriceList = 7,         // price list
    Cash0 = 8,             // cash report, variant 0
};
inline constexpr int kReportKinds = 9;

struct ReportKindInfo {
    QString caption;                     // the preview's caption while this kind is shown
    std::optional<JournalEvent> journal; // logged by the print dispatcher
    QString fileFilter;                  // the report file dialogs' filter (Qt form); empty: none
    QString fileExtension;               // ".mrp", ".crp", ".wrp"; empty: no report file
};

const ReportKindInfo& reportKindInfo(ReportKind kind);
bool hasReportFile(ReportKind kind);

} // namespace torgal
