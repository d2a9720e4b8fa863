#pragma once
// Finding a window's controls by their object names in window tests.

#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace torgal::test {

// A control of a window by its name; the test fails when there is none.
template <class W>
W* child(QWidget* window, const char* name) {
    W* w = window->findChild<W*>(QString::fromLatin1(name));
    if (!w)
        ADD_FAILURE() << "no control " << name;
    return w;
}

} // namespace torgal::test
