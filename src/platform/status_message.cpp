#include "platform/status_message.h"

#include <QApplication>
#include <QDir>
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

void showStatusMessage(QWidget* widget, const QString& text) {
    if (QStatusBar* bar = windowStatusBar(widget ? widget : QApplication::activeWindow()))
        bar->showMessage(text, kStatusMessageMillis);
}

QString printedMessage(const QString& document, int pages) {
    return QStringLiteral("Отправлено на печать: %1, %2 стр.").arg(document).arg(pages);
}

QString savedMessage(const QString& path) { return QStringLiteral("Сохранено: ") + QDir::toNativeSeparators(path); }

QString postedMessage(int rows) { return QStringLiteral("Оприходовано строк: %1").arg(rows); }

} // namespace torgal
