// framework/core/GValue.h - a reference-counted handle to a typed value.
#ifndef FRAMEWORK_CORE_GVALUE_H
#define FRAMEWORK_CORE_GVALUE_H

#include "GRefCount.h"

#include <cstdint>

/// The shared implementation of a value; derived classes give its type.
class GValueImp : public GRefCount
{
public:
    GValueImp() = default;
    GValueImp(const GValueImp&) = delete;
    GValueImp& operator=(const GValueImp&) = delete;
    virtual int32_t GetType() const = 0;
};

/// Shares one implementation among copies; the counts are not thread-safe.
/// Derived value classes hand it its first implementation.
class GValue
{
public:
    GValue(const GValue& other) : mImp(other.mImp) { mImp->Acquire(); }
    const GValue& operator=(const GValue& other)
    {
        other.mImp->Acquire();  // first, so that self-assignment keeps the implementation alive
        mImp->Release();
        mImp = other.mImp;
        return *this;
    }
    ~GValue() { mImp->Release(); }

    int32_t GetType() const { return mImp->GetType(); }

protected:
    explicit GValue(GValueImp* imp) : mImp(imp) { mImp->Acquire(); }
    GValueImp* GetImp() const { return mImp; }

private:
    GValueImp* mImp;
};

#endif // FRAMEWORK_CORE_GVALUE_H
