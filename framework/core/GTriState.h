// framework/core/GTriState.h - a three-valued state.
#ifndef FRAMEWORK_CORE_GTRISTATE_H
#define FRAMEWORK_CORE_GTRISTATE_H

#include <cstdint>

/// Three values, 0, 1 and 2, whose meaning the user of the state gives (for a load state:
/// failed, not tried yet, done).
using GTriState = int32_t;

#endif // FRAMEWORK_CORE_GTRISTATE_H
