#pragma once
// The autosave timer counts its interval in milliseconds in an int: 35791 minutes (a little less
// than 25 days) is the longest interval it can hold. A longer [AutoSave] Interval is run as that.

#include <QtGlobal>

#include <algorithm>
#include <limits>

namespace torgal {

inline constexpr int kLongestAutosaveMinutes = 35791;
static_assert(qint64(kLongestAutosaveMinutes) * 60000 <= std::numeric_limits<int>::max());
static_assert(qint64(kLongestAutosaveMinutes + 1) * 60000 > std::numeric_limits<int>::max());

// The minutes the timer runs with for a stored interval: 0 (off) .. kLongestAutosaveMinutes.
inline int autosaveTimerMinutes(qint64 minutes) { return int(std::clamp<qint64>(minutes, 0, kLongestAutosaveMinutes)); }

} // namespace torgal
