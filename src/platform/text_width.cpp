#include "platform/text_width.h"

#include <QApplication>
#include <QFontMetrics>

namespace torgal {

int textWidth(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

int titleBarWidth(const QString& title) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // Icon and buttons are about as tall as the title bar, which is a little taller than the text.
    const int button = fm.height() + 8;
    return fm.horizontalAdvance(title) + 4 * button + 16;
}

} // namespace torgal
