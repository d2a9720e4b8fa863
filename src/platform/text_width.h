#pragma once
// Widths that must hold a fixed text, computed from the fonts in use rather than written down in
// pixels: the free fonts of a Linux desktop are wider than the ones the old widths were made for.

#include <QString>

class QFont;
class QWidget;

namespace torgal {

// Pixels `text` takes in `font`.
int textWidth(const QFont& font, const QString& text);

// The narrowest window whose title bar shows `title` whole: the title in a bold face of the
// application font (as window managers draw titles) beside the window icon and three buttons.
int titleBarWidth(const QString& title);

} // namespace torgal
