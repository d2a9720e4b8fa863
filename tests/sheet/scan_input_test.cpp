// Telling a scanner's keys from the seller's: which digits are held back from the grid, what is
// typed after all when a run turns out slow or short, and what Enter reports.

#include "sheet/scan_input.h"

#include <gtest/gtest.h>

using namespace torgal;

namespace {

// Feeds digits at the given times; returns what the grid got, in order, as the window would type
// it ("replay" first, then the digit when it is not held).
struct Feed {
    ScanInput in;
    QString grid;
    int runStarts = 0, holdStarts = 0;
    void digits(const char* ds, qint64 start, qint64 step) {
        for (const char* d = ds; *d; ++d, start += step) {
            const ScanInput::Digit r = in.digit(QLatin1Char(*d), start);
            grid += r.replay;
            runStarts += r.startsRun;
            holdStarts += r.startsHold;
            if (r.startsHold)
                grid.chop(1); // the window undoes the run's first digit
            if (!r.hold)
                grid += QLatin1Char(*d);
        }
    }
};

} // namespace

TEST(ScanInput, FastDigitsAreHeldAndEnterReportsTheRun) {
    Feed f;
    f.digits("4600000000008", 1000, 8);
    EXPECT_EQ(f.grid, "") << "the first digit is taken back once the second comes fast";
    EXPECT_EQ(f.runStarts, 1);
    EXPECT_EQ(f.holdStarts, 1);
    EXPECT_TRUE(f.in.holding());
    const ScanInput::Entry e = f.in.enter();
    EXPECT_TRUE(e.fast);
    EXPECT_EQ(e.run, "4600000000008");
    EXPECT_EQ(e.typed, "4600000000008");
    EXPECT_FALSE(f.in.holding());
}

TEST(ScanInput, TypingByHandIsNeverHeld) {
    struct Case {
        const char* digits;
        qint64 step;
    } cases[] = {
        {"7", 0},                         // one digit
        {"1234", ScanInput::kFastMs + 1}, // a quick typist, still slower than a scanner
        {"4600000000008", 300},           // a whole barcode typed by hand
        {"12", -1000},                    // no time stamps (the program's own keys): never fast
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        Feed f;
        if (c.step < 0) {
            for (const char* d = c.digits; *d; ++d) {
                const ScanInput::Digit r = f.in.digit(QLatin1Char(*d), -1);
                EXPECT_FALSE(r.hold);
                f.grid += QLatin1Char(*d);
            }
        } else {
            f.digits(c.digits, 5000, c.step);
        }
        EXPECT_EQ(f.grid, c.digits);
        EXPECT_FALSE(f.in.holding());
        const ScanInput::Entry e = f.in.enter();
        EXPECT_FALSE(e.fast);
        EXPECT_EQ(e.typed, c.digits) << "the slow path sees everything typed since the last other key";
    }
}

TEST(ScanInput, AHeldRunThatTurnsSlowIsTypedAfterAll) {
    Feed f;
    f.digits("12", 0, 10); // fast: held
    EXPECT_EQ(f.grid, "");
    f.digits("3", 500, 0); // a pause, then a digit: the run is typed first, then this one
    EXPECT_EQ(f.grid, "123");
    EXPECT_FALSE(f.in.holding());
    EXPECT_EQ(f.in.enter().typed, "123");
}

TEST(ScanInput, AnotherKeyOrAPauseHandsTheHeldDigitsBack) {
    ScanInput in;
    in.digit(u'4', 0);
    in.digit(u'2', 5);
    EXPECT_EQ(in.interrupt(), "42");
    EXPECT_EQ(in.interrupt(), "") << "nothing twice";
    in.digit(u'5', 10); // slow, nothing held
    EXPECT_EQ(in.interrupt(), "");
    // After an interruption the next digit starts a run even when it comes quickly.
    in.digit(u'1', 0);
    in.digit(u'2', 5);
    in.interrupt();
    EXPECT_FALSE(in.digit(u'3', 8).hold);
}

TEST(ScanInput, AScanAfterTypingStartsItsOwnRun) {
    Feed f;
    f.digits("5", 0, 0);                // the seller's digit
    f.digits("4600000000008", 2000, 5); // then the scanner
    EXPECT_EQ(f.grid, "5");
    const ScanInput::Entry e = f.in.enter();
    EXPECT_TRUE(e.fast);
    EXPECT_EQ(e.run, "4600000000008");
    EXPECT_EQ(e.typed, "54600000000008");
}
