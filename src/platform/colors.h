#pragma once
// Conversion between the settings files' colour values and Qt colours. System colours (negative
// values) map to the nearest role of the application palette.

#include "data/dialogs.h"

#include <QColor>

namespace torgal {

QColor toQColor(WinColor value);
// A plain RGB value (system colours are never produced).
WinColor fromQColor(const QColor& color);

} // namespace torgal
