/*
 * Pulls bytes from a source stream and hands them on as hex characters. Read first delivers a
 * digit held over from the last call, then asks the source for just enough bytes to fill the
 * remaining room. The held digit and the ended flag carry the state between calls, so CreateClone
 * copies both and Reset clears both.
 */
#include "GHexEncode.h"

#include "GBuffer.h"

namespace {
const char cDigits[] = "0123456789abcdef";
}

GHexEncode::GHexEncode(GInStream& source, bool endMarker) : mSource(&source), mOwner(false), mEndMarker(endMarker) {}

GHexEncode::GHexEncode(GInStream* source, bool endMarker) : mSource(source), mOwner(true), mEndMarker(endMarker) {}

GHexEncode::~GHexEncode()
{
    if (mOwner) delete mSource;
}

GInStream* GHexEncode::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (!source) return nullptr;
    auto* clone = new GHexEncode(source, mEndMarker);
    clone->mHeldDigit = mHeldDigit;
    clone->mEnded = mEnded;
    return clone;
}

int32_t GHexEncode::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (mEnded) return -1;
    int32_t room = count;
    if (mHeldDigit && count > 0) {
        buffer += static_cast<unsigned char>(mHeldDigit);
        mHeldDigit = 0;
        --room;
    }
    if (room > 0) {
        // Rounded up for an odd room: 3 characters need 2 bytes, and the fourth digit is held. The
        // 64-bit sum keeps the largest count from overflowing.
        const int32_t asked = static_cast<int32_t>((static_cast<int64_t>(room) + 1) / 2);
        const int32_t got = mSource->Read(mBytes, asked);
        const int32_t n = got > 0 ? got : 0;
        const int32_t start = buffer.GetLength();
        buffer.SetLength(start + 2 * n + 1);
        unsigned char* out = buffer.GetWritePtr() + start;
        const unsigned char* in = mBytes.GetRawData();
        for (int32_t i = 0; i < n; ++i) {
            const unsigned char b = in[i];
            *out++ = static_cast<unsigned char>(cDigits[b >> 4]);
            if (room >= 2)
                *out++ = static_cast<unsigned char>(cDigits[b & 0x0F]);
            else
                mHeldDigit = cDigits[b & 0x0F];
            room -= 2;
        }
        buffer.SetLength(static_cast<int32_t>(out - buffer.GetWritePtr()));
        // A short read leaves at least one character of room, so the marker stays within count,
        // and no digit can be held at this point.
        if (n < asked) {
            mEnded = true;
            if (mEndMarker) buffer += static_cast<unsigned char>('>');
        }
    }
    if (buffer.GetLength() > 0) return buffer.GetLength();
    return mEnded ? -1 : 0;
}

void GHexEncode::Reset()
{
    mSource->Reset();
    mEnded = false;
    mHeldDigit = 0;
}
