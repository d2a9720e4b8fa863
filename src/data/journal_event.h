#pragma once
// One event of the journal: the option that switches it and the text written. The journal lives
// with the stock sheet; the print dispatcher names its events with the same type.

#include <QString>

namespace torgal {

struct JournalEvent {
    int option;
    const char16_t* text;
    QString str() const { return QString::fromUtf16(text); }
};

} // namespace torgal
