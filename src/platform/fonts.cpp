/*
 * Registers three legacy face names with Qt's process-wide substitution table, all mapped to one
 * free face.
 */
#include "platform/fonts.h"

#include <QFont>

namespace torgal {

void installFontSubstitutes() {
    QFont::insertSubstitution(QStringLiteral("Arial Cyr"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

} // namespace torgal
