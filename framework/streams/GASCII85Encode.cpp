/*
 * Turns the bytes of another stream into ASCII base-85 text on demand. Read asks the source for
 * whole groups of four bytes, writes their characters straight to the caller's buffer while five
 * fit, and sends the rest through mPending. MovePending hands those characters out first, which
 * keeps the text in order across calls.
 */
#include "GASCII85Encode.h"

#include <algorithm>

namespace {

// The place values of the five digits, 85 to the power of 4 down to 0.
const uint32_t cPowers[] = {52200625u, 614125u, 7225u, 85u, 1u};

uint32_t WordOf(const unsigned char* bytes, int32_t n)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < 4; ++i) value = value << 8 | (i < n ? bytes[i] : 0u);
    return value;
}

void Digits(uint32_t value, int32_t n, GBuffer& out)
{
    for (int32_t i = 0; i < n; ++i) {
        out += static_cast<unsigned char>(value / cPowers[i] + 33);
        value %= cPowers[i];
    }
}

} // namespace

GASCII85Encode::GASCII85Encode(GInStream& source) : mSource(&source), mOwner(false) {}

GASCII85Encode::GASCII85Encode(GInStream* source) : mSource(source), mOwner(true) {}

GASCII85Encode::~GASCII85Encode()
{
    if (mOwner) delete mSource;
}

GInStream* GASCII85Encode::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (!source) return nullptr;
    auto* clone = new GASCII85Encode(source);
    // No source bytes are held between Reads, so the pending characters and the end flag are all
    // the state to carry over.
    clone->mPending = mPending;
    clone->mEnded = mEnded;
    return clone;
}

void GASCII85Encode::EncodeBytes(const unsigned char* bytes, GBuffer& out)
{
    const uint32_t value = WordOf(bytes, 4);
    if (value == 0)
        out += static_cast<unsigned char>('z');
    else
        Digits(value, 5, out);
}

void GASCII85Encode::EncodeBytesPartial(const unsigned char* bytes, int32_t n, GBuffer& out)
{
    // "z" is not used here, as it would decode to four bytes: a single zero byte becomes "!!".
    Digits(WordOf(bytes, n), n + 1, out);
}

void GASCII85Encode::MovePending(GBuffer& out, int32_t count)
{
    const int32_t n = std::min(count - out.GetLength(), mPending.GetLength());
    if (n <= 0) return;
    out.AppendByteArray(mPending.GetPtr(), n);
    // The rest is copied out first because it lies in the buffer about to be overwritten.
    const GBuffer rest(mPending.GetPtr() + n, mPending.GetLength() - n);
    mPending = rest;
}

int32_t GASCII85Encode::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (count <= 0 || (mEnded && mPending.IsEmpty())) return mEnded && mPending.IsEmpty() ? -1 : 0;
    MovePending(buffer, count);
    GBuffer bytes;
    while (buffer.GetLength() < count && !mEnded) {
        const int32_t missing = count - buffer.GetLength();
        // Seven missing characters ask for 8 bytes, which make up to 10 characters: 7 are
        // delivered and 3 wait.
        const int32_t asked = static_cast<int32_t>(4 * ((int64_t(missing) + 4) / 5));
        const int32_t got = mSource->Read(bytes, asked);
        const int32_t n = got > 0 ? got : 0;
        const int32_t whole = n / 4 * 4;
        for (int32_t i = 0; i < whole; i += 4) {
            if (buffer.GetLength() + 5 <= count) {
                EncodeBytes(bytes.GetPtr() + i, buffer);
            } else {
                EncodeBytes(bytes.GetPtr() + i, mPending);
                MovePending(buffer, count);
            }
        }
        // When the data ends on a full request, the next read brings nothing and adds just the end
        // mark.
        if (n < asked) {
            if (n > whole) EncodeBytesPartial(bytes.GetPtr() + whole, n - whole, mPending);
            mPending += "~>";
            mEnded = true;
            MovePending(buffer, count);
        }
    }
    return buffer.GetLength() > 0 ? buffer.GetLength() : (mEnded && mPending.IsEmpty() ? -1 : 0);
}

void GASCII85Encode::Reset()
{
    mPending.Clear();
    mEnded = false;
    mSource->Reset();
}
