// framework/core/GSmartPtr.h - a pointer shared among holders through one count block.
#ifndef FRAMEWORK_CORE_GSMARTPTR_H
#define FRAMEWORK_CORE_GSMARTPTR_H

#include "GFastAllocatable.h"
#include "GTable.h"

#include <cstdint>

/// The last holder deletes the object. The count is not thread-safe.
template <class T>
class GSmartPtr
{
public:
    explicit GSmartPtr(T* p = nullptr) : mBlock(p ? new CountBlock{p, 1} : nullptr) {}
    GSmartPtr(const GSmartPtr& other) : mBlock(other.mBlock)
    {
        if (mBlock) ++mBlock->count;
    }
    ~GSmartPtr() { Release(); }

    GSmartPtr& operator=(const GSmartPtr& other)
    {
        CountBlock* block = other.mBlock;  // taken first: other may be this holder
        if (block) ++block->count;
        Release();
        mBlock = block;
        return *this;
    }
    /// Releases the held object, then holds p alone.
    GSmartPtr& operator=(T* p)
    {
        Release();
        if (p) mBlock = new CountBlock{p, 1};
        return *this;
    }

    T* Get() const { return mBlock ? mBlock->object : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    int32_t GetCount() const { return mBlock ? mBlock->count : 0; }

private:
    struct CountBlock : GFastAllocatable
    {
        CountBlock(T* o, int32_t c) : object(o), count(c) {}
        T* object;
        int32_t count;
    };

    void Release()
    {
        if (!mBlock) return;
        if (--mBlock->count <= 0) {
            delete mBlock->object;
            delete mBlock;
        }
        mBlock = nullptr;
    }

    CountBlock* mBlock;
};

/// Holds one pointer and nothing that points into itself.
template <class T> struct GIsRelocatable<GSmartPtr<T>> : std::true_type {};

#endif // FRAMEWORK_CORE_GSMARTPTR_H
