#pragma once
// Finding a window's controls by their object names in window tests, and checking that the
// texts they hold show whole.

#include "platform/grid_view.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace torgal::test {

// A control of a window by its name; the test fails when there is none.
template <class W> W* child(QWidget* window, const char* name) {
    W* w = window->findChild<W*>(QString::fromLatin1(name));
    if (!w)
        ADD_FAILURE() << "no control " << name;
    return w;
}

// Whether a label is wide enough for its whole text in its own font.
inline bool showsWhole(const QLabel* label) {
    const QMargins m = label->contentsMargins();
    const int needed =
        QFontMetrics(label->font()).horizontalAdvance(label->text()) + m.left() + m.right() + 2 * label->margin();
    return label->width() >= needed;
}

// The heading texts of row `row` that a grid view cuts: a cell is drawn 2 pixels in from its
// left edge, and the text needs as much room on the right.
inline QStringList cutHeadings(const GridView* view, int row = 0) {
    QStringList cut;
    const StringGrid* g = view->grid();
    const QFontMetrics fm(view->font());
    for (int c = 0; c < g->colCount(); ++c) {
        const QString text = g->cell(c, row);
        if (!g->isColHidden(c) && !text.isEmpty() && view->cellRect(c, row).width() < fm.horizontalAdvance(text) + 4)
            cut << text;
    }
    return cut;
}

// The narrowest window whose title bar shows `title` whole under a usual window manager: the
// title in the bold application font beside a window icon and three buttons a little taller
// than the text, each with its gap, inside the frame.
inline int titleBarWidth(const QString& title) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    return fm.horizontalAdvance(title) + 4 * (fm.height() + 8) + 16;
}

} // namespace torgal::test
