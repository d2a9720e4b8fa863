#pragma once
// Texts inserted into the program's HTML pages: &, <, > and " escaped, so a product name can
// neither open a tag nor end an attribute. One rule for every page.

#include <QString>

namespace torgal {

inline QString htmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

} // namespace torgal
