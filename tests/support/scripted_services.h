#pragma once
// The shared services over a temporary program directory, with scripted dialogs and a mock clock:
// the set-up most tests start from.

#include "data/locations.h"
#include "data/services.h"
#include "support/mock_clock.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"

namespace torgal::test {

struct ScriptedServices {
    TempHome home;
    Locations loc{home.path()};
    ScriptedDialogs dialogs;
    MockClock clock;
    Services services{loc, dialogs, clock};
};

} // namespace torgal::test
