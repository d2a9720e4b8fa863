#pragma once
// Texts inserted into the program's HTML pages: &, <, > and " escaped, so a product name can
// neither open a tag nor end an attribute. One rule for every page.

#include <QString>

namespace torgal {

inline QString htmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

// The line every page carries right after "<head>": the pages are Windows-1251, and a browser
// that is not told so may show them garbled.
inline QString htmlCharsetLine() {
    return QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">");
}

} // namespace torgal
