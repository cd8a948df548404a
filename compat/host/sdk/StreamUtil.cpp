// compat/host/sdk/StreamUtil.cpp - the pointer stream: a position over a caller's buffer.
#include "StreamUtil.h"

#include <algorithm>
#include <cstring>

namespace {

// Serves reads and writes from one shared position over memory it does not own. The position stays
// between 0 and the length because both calls clamp their count to what remains, and the object
// deletes itself when its last reference goes.
class PointerStream : public IPMStream
{
public:
    PointerStream(char* buffer, int32 length) : mBuffer(buffer), mLength(length) {}

    IPMUnknown* QueryInterface(PMIID interfaceID) const override
    {
        if (interfaceID != kDefaultIID) return nullptr;
        AddRef();
        return const_cast<PointerStream*>(this);
    }
    void AddRef() const override { ++mReferences; }
    void Release() const override
    {
        if (--mReferences == 0) delete this;
    }

    int32 Read(void* buffer, int32 count) override
    {
        // With 3 bytes and the position at 2, a count of 5 copies 1; a negative count copies none.
        const int32 n = std::clamp(count, 0, Remaining());
        if (n > 0) std::memcpy(buffer, mBuffer + mPosition, static_cast<size_t>(n));
        mPosition += n;
        return n;
    }
    int32 Write(const void* bytes, int32 count) override
    {
        const int32 n = std::clamp(count, 0, Remaining());
        if (n > 0) std::memcpy(mBuffer + mPosition, bytes, static_cast<size_t>(n));
        mPosition += n;
        return n;
    }
    int32 Remaining() const override { return mLength - mPosition; }

private:
    char* mBuffer;
    int32 mLength;
    int32 mPosition = 0;
    // Starts at 1 for the creator, whose own Release balances it.
    mutable int32 mReferences = 1;
};

} // namespace

IPMStream* StreamUtil::CreatePointerStreamWrite(char* buffer, int32 length)
{
    if (length < 0 || (!buffer && length > 0)) return nullptr;
    return new PointerStream(buffer, length);
}
