#include "platform/status_message.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QStatusBar>

namespace torgal {

QStatusBar* windowStatusBar(QWidget* widget) {
    if (!widget)
        return nullptr;
    QWidget* window = widget->window();
    if (auto* bar = qobject_cast<QStatusBar*>(widget); bar && bar->window() == window)
        return bar;
    for (QStatusBar* bar : window->findChildren<QStatusBar*>())
        if (bar->window() == window)
            return bar;
    return nullptr;
}

namespace {

// Where a message goes when the asking window has no status bar (or is gone, as a closed
// dialog): the active window, else the program's main window.
QStatusBar* fallbackBar() {
    if (QStatusBar* bar = windowStatusBar(QApplication::activeWindow()))
        return bar;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return windowStatusBar(w);
    return nullptr;
}

} // namespace

void showStatusMessage(QWidget* widget, const QString& text) {
    QStatusBar* bar = windowStatusBar(widget);
    if (!bar)
        bar = fallbackBar();
    if (bar)
        bar->showMessage(text, kStatusMessageMillis);
}

QString printedMessage(const QString& document, int pages) {
    return QStringLiteral("Отправлено на печать: %1, %2 стр.").arg(document).arg(pages);
}

QString savedMessage(const QString& path) { return QStringLiteral("Сохранено: ") + QDir::toNativeSeparators(path); }

QString postedMessage(int rows) { return QStringLiteral("Оприходовано строк: %1").arg(rows); }

} // namespace torgal
