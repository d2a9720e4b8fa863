/*
 * Maps each report kind to a fixed row of caption, journal event, file filter and extension. The
 * rows are built once, on first use.
 */
#include "print/report_kind.h"

#include <array>

namespace torgal {

namespace {

const std::array<ReportKindInfo, kReportKinds>& kinds() {
    static const QString sheetFilter = QStringLiteral("Таблица учета *.mrp (*.mrp)");
    static const QString cashFilter = QStringLiteral("Отчеты по кассе *.crp (*.crp)");
    static const QString waybillFilter = QStringLiteral("Накладные *.wrp (*.wrp)");
    // Rows are indexed by the enum's numeric value, so their order must follow ReportKind. Kinds 2
    // and 3 share the waybill event and file, kinds 1 and 8 are identical, and kinds 5–7 log
    // nothing and have no file.
    static const std::array<ReportKindInfo, kReportKinds> table{{
        {QStringLiteral("Предварительный просмотр [Таблица учета]"), JournalEvent{6, u"Печать таблицы"}, sheetFilter,
         QStringLiteral(".mrp")},
        {QStringLiteral("Предварительный просмотр [касса]"), JournalEvent{7, u"Печать кассы"}, cashFilter,
         QStringLiteral(".crp")},
        {QStringLiteral("Предварительный просмотр [накладная: приход за всю смену]"),
         JournalEvent{8, u"Печать накладной"}, waybillFilter, QStringLiteral(".wrp")},
        {QStringLiteral("Предварительный просмотр [накладная: последний приход]"), JournalEvent{8, u"Печать накладной"},
         waybillFilter, QStringLiteral(".wrp")},
        {QStringLiteral("Предварительный просмотр [ценники]"), JournalEvent{9, u"Печать ценников"}, {}, {}},
        {QStringLiteral("Предварительный просмотр [Переходная накладная]"), std::nullopt, {}, {}},
        {QStringLiteral("Предварительный просмотр [Передаточный реестр]"), std::nullopt, {}, {}},
        {QStringLiteral("Предварительный просмотр [прайс-лист]"), std::nullopt, {}, {}},
        {QStringLiteral("Предварительный просмотр [касса]"), JournalEvent{7, u"Печать кассы"}, cashFilter,
         QStringLiteral(".crp")},
    }};
    return table;
}

} // namespace

// at() throws std::out_of_range for a kind byte of 9 or more.
const ReportKindInfo& reportKindInfo(ReportKind kind) { return kinds().at(static_cast<std::size_t>(kind)); }

// True for kinds 0–3 and 8; price tags log an event but have no file.
bool hasReportFile(ReportKind kind) { return !reportKindInfo(kind).fileExtension.isEmpty(); }

} // namespace torgal
