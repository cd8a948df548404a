/*
 * Holds the position, last error and two byte buffers of a registry enumeration that PRegistryKey
 * drives. Each step first makes room through the pointer functions, lets Windows fill it, then
 * stores the error and the real lengths before the buffers are read.
 */
#include "PEnumerate.h"

#include <windows.h>

namespace {

// Allocation comes before the pointer is taken, as it may move the storage.
unsigned char* MakeRoom(GBuffer& buffer, int32_t size)
{
    buffer.Allocate(size);
    return buffer.GetWritePtr();
}

} // namespace

PEnumerate::~PEnumerate() = default;

uint32_t PEnumerate::GetIndex() const
{
    return mIndex;
}

void PEnumerate::IncrementIndex()
{
    ++mIndex;
}

int32_t PEnumerate::GetError() const
{
    return mError;
}

void PEnumerate::SetError(int32_t error)
{
    mError = error == ERROR_MORE_DATA ? 0 : error;
}

const GBuffer& PEnumerate::GetName() const
{
    return mName;
}

unsigned char* PEnumerate::GetNamePtr(int32_t size)
{
    return MakeRoom(mName, size);
}

void PEnumerate::SetNameLength(int32_t length)
{
    mName.SetLength(length < 0 ? 0 : length);
}

const GBuffer& PEnumerate::GetData() const
{
    return mData;
}

unsigned char* PEnumerate::GetClassPtr(int32_t size)
{
    return MakeRoom(mData, size);
}

unsigned char* PEnumerate::GetDataPtr(int32_t size)
{
    return MakeRoom(mData, size);
}

void PEnumerate::SetDataLength(int32_t length)
{
    mData.SetLength(length < 0 ? 0 : length);
}
