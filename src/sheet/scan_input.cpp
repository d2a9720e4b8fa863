/*
 * Keeps three strings: typed_ holds every digit since another key, run_ the current run and held_
 * the digits held back. digit, enter and interrupt update them, using last_, the time of the
 * previous key.
 */
#include "sheet/scan_input.h"

namespace torgal {

ScanInput::Digit ScanInput::digit(QChar d, qint64 ms) {
    Digit result;
    // A digit is fast only after an existing run, with both times known and a gap of 0 to kFastMs
    // ms. For example, keys at 1000 and 1030 ms are fast; keys at 1000 and 1080 ms are not.
    const bool fast = !run_.isEmpty() && ms >= 0 && last_ >= 0 && ms - last_ >= 0 && ms - last_ <= kFastMs;
    last_ = ms;
    result.startsTyped = typed_.isEmpty();
    typed_ += d;
    if (fast) {
        run_ += d;
        held_ += d;
        result.hold = true;
        result.startsHold = held_.size() == 1;
        return result;
    }
    // A pause: a run that was being held turns out to be typing after all.
    if (!held_.isEmpty())
        result.replay = run_;
    run_ = d;
    held_.clear();
    result.startsRun = true;
    return result;
}

ScanInput::Entry ScanInput::enter() {
    Entry e{typed_, run_, !held_.isEmpty()};
    last_ = -1;
    typed_.clear();
    run_.clear();
    held_.clear();
    return e;
}

QString ScanInput::interrupt() {
    const QString replay = held_.isEmpty() ? QString() : run_;
    last_ = -1;
    typed_.clear();
    run_.clear();
    held_.clear();
    return replay;
}

} // namespace torgal
