#include "data/guarded.h"

#include <QDebug>

namespace torgal {

void reportError(Dialogs& dialogs, const std::exception& e) {
    QString text;
    if (const auto* err = dynamic_cast<const Error*>(&e))
        text = err->text();
    else
        text = QString::fromLocal8Bit(e.what());
    qWarning().noquote() << "error:" << text;
    try {
        dialogs.error(text);
    } catch (...) {
        // A failing dialog must not take the program down.
    }
}

} // namespace torgal
