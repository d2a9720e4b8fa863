#pragma once
// The shared services, one object passed down to every window and operation.

#include "data/clock.h"
#include "data/dialogs.h"
#include "data/locations.h"

namespace torgal {

struct Services {
    Locations& locations;
    Dialogs& dialogs;
    Clock& clock;
};

} // namespace torgal
