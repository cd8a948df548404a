// framework/core/GCallbackManager.h - a process-wide table of opaque callbacks by number.
#ifndef FRAMEWORK_CORE_GCALLBACKMANAGER_H
#define FRAMEWORK_CORE_GCALLBACKMANAGER_H

#include <cstdint>

/// No lock: callbacks are registered during set-up, before other threads read them.
namespace GCallbackManager {
/// Enters the callback under the key, replacing an earlier one.
void Put(int32_t key, void* callback);
/// The callback under the key, or null.
void* Get(int32_t key);
/// Forgets every callback.
void Clear();
}

#endif // FRAMEWORK_CORE_GCALLBACKMANAGER_H
