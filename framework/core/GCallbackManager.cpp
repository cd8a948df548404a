/*
 * Keeps opaque pointers by number in a table that the first Put creates; Clear deletes it, and a
 * later Put starts a fresh one.
 */
#include "GCallbackManager.h"

#include "GDict.h"

namespace {
GDict<int32_t, void*>* sCallbacks = nullptr;  // made by the first Put
}

void GCallbackManager::Put(int32_t key, void* callback)
{
    if (!sCallbacks) sCallbacks = new GDict<int32_t, void*>;
    sCallbacks->Put(key, callback);
}

void* GCallbackManager::Get(int32_t key) { return sCallbacks ? sCallbacks->Get(key) : nullptr; }

void GCallbackManager::Clear()
{
    delete sCallbacks;
    sCallbacks = nullptr;
}
