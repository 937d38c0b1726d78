#pragma once

#include "platform/core/app_lifecycle.h"

// Feeds a lifecycle source from the application's state: active = resumed,
// inactive, hidden, suspended = paused, and the end of the run = detached.
// Call once the application object exists.
void followApplicationLifecycle(AppLifecycleSource& source = AppLifecycleSource::shared());
