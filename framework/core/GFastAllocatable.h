// framework/core/GFastAllocatable.h - routes a class's own allocation through GAllocator.
#ifndef FRAMEWORK_CORE_GFASTALLOCATABLE_H
#define FRAMEWORK_CORE_GFASTALLOCATABLE_H

#include "GAllocator.h"

#include <cstddef>

/// A base without data. Deleting a derived object through a base pointer needs a virtual
/// destructor, so that the sized delete receives the full object's size.
class GFastAllocatable
{
public:
    static void* operator new(size_t size) { return GAllocator::GetInstance().Alloc(static_cast<uint32_t>(size)); }
    static void operator delete(void* block, size_t size)
    {
        GAllocator::GetInstance().Free(block, static_cast<uint32_t>(size));
    }
    static void* operator new(size_t, void* place) { return place; }
    static void operator delete(void*, void*) {}

protected:
    GFastAllocatable() = default;
    GFastAllocatable(const GFastAllocatable&) = default;
    GFastAllocatable& operator=(const GFastAllocatable&) = default;
    ~GFastAllocatable() = default;
};

#endif // FRAMEWORK_CORE_GFASTALLOCATABLE_H
