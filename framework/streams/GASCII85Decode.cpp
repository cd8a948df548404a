#include "GASCII85Decode.h"

#include "GException.h"
#include "GStringSupport.h"

namespace {

const int32_t cInvalidData = 2452;
const int32_t cUnexpectedEnd = 2453;

} // namespace

GASCII85Decode::GASCII85Decode(GInStream& source) : mSource(&source), mOwner(false) {}

GASCII85Decode::GASCII85Decode(GInStream* source) : mSource(source), mOwner(true) {}

GASCII85Decode::GASCII85Decode(const GASCII85Decode& other, GInStream* source)
    : GInStream(other), mSource(source), mOwner(true), mPending(other.mPending), mEnded(other.mEnded),
      mInput(other.mInput)
{
}

GASCII85Decode::~GASCII85Decode()
{
    if (mOwner) delete mSource;
}

GInStream* GASCII85Decode::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (!source) return nullptr;
    return new GASCII85Decode(*this, source);
}

int32_t GASCII85Decode::PrepareDataForDecode(unsigned char group[5])
{
    int32_t n = 0;
    unsigned char c = 0;
    while (n < 5) {
        if (!GetNextByte(c)) {
            if (n == 1) throw GSimpleException(cUnexpectedEnd);
            mEnded = true;
            return n;
        }
        if (GStringSupport::IsWhiteSpace(c)) continue;
        if (c >= '!' && c <= 'u') {
            group[n++] = c;
        } else if (c == 'z') {
            if (n != 0) throw GSimpleException(cInvalidData);
            for (int32_t i = 0; i < 5; ++i) group[i] = '!';
            return 5;
        } else if (c == '~') {
            do {
                if (!GetNextByte(c)) throw GSimpleException(cInvalidData);
            } while (GStringSupport::IsWhiteSpace(c));
            if (c != '>') throw GSimpleException(cInvalidData);
            mEnded = true;
            if (n == 1) throw GSimpleException(cUnexpectedEnd);
            return n;
        } else {
            throw GSimpleException(cInvalidData);
        }
    }
    return n;
}

void GASCII85Decode::DecodeBytes(const unsigned char group[5], int32_t n, GBuffer& out)
{
    uint64_t value = 0;
    for (int32_t i = 0; i < 5; ++i) value = value * 85 + (i < n ? group[i] - 33 : 0);
    if (n == 5 && value > 0xFFFFFFFFu) throw GSimpleException(cInvalidData);
    if (n < 5) {
        // Rounding up stands in for the digits the writer left out.
        const uint64_t unit = uint64_t(1) << (8 * (5 - n));
        value = (value + unit - 1) / unit * unit;
    }
    const uint32_t word = static_cast<uint32_t>(value);
    for (int32_t i = 0; i < n - 1; ++i) out += static_cast<unsigned char>(word >> (24 - 8 * i));
}

int32_t GASCII85Decode::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (count < 1) return mPending.IsEmpty() && mEnded ? -1 : 0;
    buffer.Swap(mPending);
    unsigned char group[5];
    try {
        while (buffer.GetLength() < count && !mEnded) {
            const int32_t n = PrepareDataForDecode(group);
            if (n > 0) DecodeBytes(group, n, buffer);
        }
    } catch (...) {
        buffer.Clear();
        throw;
    }
    if (buffer.GetLength() > count) {
        mPending.Set(buffer.GetPtr() + count, buffer.GetLength() - count);
        buffer.SetLength(count);
    }
    return buffer.GetLength() > 0 ? buffer.GetLength() : -1;
}

void GASCII85Decode::Reset()
{
    mPending.Clear();
    mInput.Clear();
    mEnded = false;
    mSource->Reset();
}
