#pragma once
// The faces the windows and documents name ("Arial Cyr", "Arial", "MS Sans Serif") drawn with the
// metric-compatible free face. Called once by the program and by every tool that draws text.

namespace torgal {

void installFontSubstitutes();

} // namespace torgal
