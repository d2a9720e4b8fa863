#include "platform/resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the registration function and must stay outside any namespace.
static void registerTorgalResources() { Q_INIT_RESOURCE(resources); }

namespace torgal {

void initResources() {
    static const bool registered = (registerTorgalResources(), true);
    Q_UNUSED(registered);
}

} // namespace torgal
