// framework/platform/win32/PEnumerate.h - the cursors of a registry key's sub-key and value
// enumerations.
#ifndef FRAMEWORK_PLATFORM_WIN32_PENUMERATE_H
#define FRAMEWORK_PLATFORM_WIN32_PENUMERATE_H

#include "GBuffer.h"

#include <cstdint>

/// Where an enumeration stands: the index of the next item, the error of the last step and two
/// buffers the Windows call fills, the item's name and a second one (a sub-key's class name or
/// a value's data). The pointer functions make room for the given number of bytes first.
class PEnumerate
{
public:
    PEnumerate() = default;
    PEnumerate(const PEnumerate&) = delete;
    PEnumerate& operator=(const PEnumerate&) = delete;
    virtual ~PEnumerate();

    virtual uint32_t GetIndex() const;
    virtual void IncrementIndex();
    virtual int32_t GetError() const;
    /// ERROR_MORE_DATA (234) is stored as 0: a cut item still counts as one.
    virtual void SetError(int32_t error);

    virtual const GBuffer& GetName() const;
    virtual unsigned char* GetNamePtr(int32_t size);
    /// A negative length counts as 0.
    virtual void SetNameLength(int32_t length);

    virtual const GBuffer& GetData() const;
    /// The second buffer as a sub-key's class name and as a value's data: the same storage.
    virtual unsigned char* GetClassPtr(int32_t size);
    virtual unsigned char* GetDataPtr(int32_t size);
    /// A negative length counts as 0.
    virtual void SetDataLength(int32_t length);

private:
    uint32_t mIndex = 0;
    int32_t mError = 0;
    GBuffer mName;
    GBuffer mData;
};

/// A sub-key enumeration: the rights the sub-keys are opened with and the current sub-key's
/// last-write time.
class PEnumerateRegistryKey : public PEnumerate
{
public:
    explicit PEnumerateRegistryKey(uint32_t access) : mAccess(access) {}

    uint32_t GetAccess() const { return mAccess; }
    /// A FILETIME as one number: 100-nanosecond ticks since 1601.
    uint64_t GetLastWriteTime() const { return mLastWriteTime; }
    void SetLastWriteTime(uint64_t time) { mLastWriteTime = time; }

private:
    uint32_t mAccess;
    uint64_t mLastWriteTime = 0;
};

/// A value enumeration: the current value's Windows type.
class PEnumerateValue : public PEnumerate
{
public:
    uint32_t GetType() const { return mType; }
    void SetType(uint32_t type) { mType = type; }

private:
    uint32_t mType = 0;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PENUMERATE_H
