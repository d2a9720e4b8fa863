#pragma once
// Telling a barcode scanner's typing from the seller's in the stock sheet. A USB scanner types the
// digits of a barcode and Enter, each key a few milliseconds after the previous one; a person
// types a digit at a time. ScanInput watches the digit keys reaching the grid with their times:
//
// - a digit coming within kFastMs of the previous one continues a fast run, and is held back from
//   the grid (the window undoes what the run's first digit did to the cell, since the grid took
//   that one before the run could be known);
// - a digit coming later starts a new run and goes to the grid as usual; the digits a run held
//   back are handed out first, to be typed into the grid in their order;
// - Enter ends the run: the window looks at what was typed (Entry) and decides whether it was a
//   scan; any other key or a pause ends it too, and the held digits are typed as they came.
//
// So one digit typed by hand edits the cell as before, and a slow typist is never held back.

#include <QString>
#include <QtGlobal>

namespace torgal {

class ScanInput {
public:
    static constexpr int kFastMs = 50; // the longest pause between two keys of a scanner

    struct Digit {
        bool hold = false;        // keep this digit from the grid
        bool startsTyped = false; // the first digit after another key: the window notes the cell
        bool startsRun = false;   // the first digit of a run: the window notes the cell as it is
        bool startsHold = false;  // the run has just turned out fast: undo the run's first digit
        QString replay;           // digits to type into the grid first (a run that turned out slow)
    };
    // `ms`: when the key was pressed (the key event's time stamp); negative when unknown (events
    // made by the program or a test carry none), which never counts as fast.
    Digit digit(QChar d, qint64 ms);

    struct Entry {
        QString typed;     // every digit typed since the last other key, slow ones included
        QString run;       // the last run's digits
        bool fast = false; // the run was typed at a scanner's speed: its digits were held back
    };
    // Enter: what was typed; the state starts afresh.
    Entry enter();
    // Another key or a pause: the held digits (the run's, first digit included) to type into the
    // grid now; the state starts afresh.
    QString interrupt();

    bool holding() const { return !held_.isEmpty(); }

private:
    QString typed_, run_, held_;
    qint64 last_ = -1;
};

} // namespace torgal
