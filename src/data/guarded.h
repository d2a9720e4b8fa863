#pragma once
// The application's default error report: every event handler that can fail runs through
// guarded(), so no exception ever reaches Qt. The error ends the operation; the program goes on.

#include "data/dialogs.h"
#include "data/errors.h"

#include <exception>
#include <utility>

namespace torgal {

// Shows an error box with the error's text.
void reportError(Dialogs& dialogs, const std::exception& e);

// Runs `f`; an exception is reported and swallowed. Returns true when `f` finished normally.
template <class F> bool guarded(Dialogs& dialogs, F&& f) {
    try {
        std::forward<F>(f)();
        return true;
    } catch (const std::exception& e) {
        reportError(dialogs, e);
    } catch (...) {
        reportError(dialogs, Error(QStringLiteral("Неизвестная ошибка")));
    }
    return false;
}

} // namespace torgal
