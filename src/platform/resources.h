#pragma once
// The program's compiled-in pictures and help pages. They are linked from a static library, where
// nothing references them by itself: every user calls initResources() before the first use.

namespace torgal {

// Makes the ":/" resources available; cheap after the first call.
void initResources();

} // namespace torgal
