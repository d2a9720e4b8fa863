#pragma once
// A word to the seller after an action (printed, saved, posted): a message in the status bar of
// the window the action ran in, for a few seconds. Every window that has a status bar shows these
// messages through this one helper.

#include <QString>

class QStatusBar;
class QWidget;

namespace torgal {

// How long a message stays, in milliseconds.
inline constexpr int kStatusMessageMillis = 5000;

// The status bar of the window `widget` belongs to (not one of a window it owns); nullptr when it
// has none.
QStatusBar* windowStatusBar(QWidget* widget);
// Shows `text` in that status bar for kStatusMessageMillis. When `widget` is null or its window
// has no status bar: the active window's, else the visible main window's; else nothing is shown.
void showStatusMessage(QWidget* widget, const QString& text);

// The texts.
QString printedMessage(const QString& document, int pages); // "Отправлено на печать: Таблица учета, 3 стр."
QString savedMessage(const QString& path); // "Сохранено: /путь/файл.csv"
QString postedMessage(int rows);           // "Оприходовано строк: 14"

} // namespace torgal
