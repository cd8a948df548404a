/*
 * Turns ASCII base-85 text pulled from another stream into bytes on demand. Read decodes whole
 * groups straight from the input chunk and falls back to PrepareDataForDecode and DecodeBytes for
 * white space, "z", the end mark and groups split between chunks. Bytes decoded past the requested
 * count wait in mPending and open the next Read. Once mEnded is set, no more text is decoded until
 * Reset.
 */
#include "GASCII85Decode.h"

#include "GException.h"
#include "GMessageIDs.h"
#include "GStringSupport.h"

#include <algorithm>

GASCII85Decode::GASCII85Decode(GInStream& source) : mSource(&source), mOwner(false) {}

GASCII85Decode::GASCII85Decode(GInStream* source) : mSource(source), mOwner(true) {}

// mInput is copied as well, since it can hold text already taken from the source but not yet
// decoded, which the cloned source will not give again.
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

// Gathers the next group digit by digit and returns how many it found: 5 for a full group, 2 to 4
// for a short last one, 0 when the data ended between groups.
int32_t GASCII85Decode::PrepareDataForDecode(unsigned char group[5])
{
    int32_t n = 0;
    unsigned char c = 0;
    while (n < 5) {
        if (!GetNextByte(c)) {
            if (n == 1) throw GSimpleException(GMessageID::cUnexpectedEndOfData);
            mEnded = true;
            return n;
        }
        if (GStringSupport::IsFilterWhiteSpace(c)) continue;
        if (c >= '!' && c <= 'u') {
            group[n++] = c;
        } else if (c == 'z') {
            // A "z" stands for a whole group, so it cannot come among the digits of another.
            if (n != 0) throw GSimpleException(GMessageID::cInvalidDataToDecode);
            // Five "!" digits have the value 0, so DecodeBytes needs no special case.
            for (int32_t i = 0; i < 5; ++i) group[i] = '!';
            return 5;
        } else if (c == '~') {
            do {
                if (!GetNextByte(c)) throw GSimpleException(GMessageID::cInvalidDataToDecode);
            } while (GStringSupport::IsFilterWhiteSpace(c));
            if (c != '>') throw GSimpleException(GMessageID::cInvalidDataToDecode);
            mEnded = true;
            if (n == 1) throw GSimpleException(GMessageID::cUnexpectedEndOfData);
            return n;
        } else {
            throw GSimpleException(GMessageID::cInvalidDataToDecode);
        }
    }
    return n;
}

int32_t GASCII85Decode::DecodeBytes(const unsigned char group[5], int32_t n, unsigned char* out)
{
    // A short last group stands for its bytes followed by zero bytes, which the writer left out:
    // the highest digits ('u') in their place give those bytes back, whatever the zeros rounded to.
    uint64_t value = 0;
    // The sum needs 64 bits: five "u" digits give 4437053124. The short group "5l" (20 and 75)
    // filled up with 84s gives 1090685999, whose top byte is 65; filled up with zeros it would
    // give 1090071875 and the wrong byte 64.
    for (int32_t i = 0; i < 5; ++i) value = value * 85 + (i < n ? group[i] - 33 : 84);
    if (value > 0xFFFFFFFFu) throw GSimpleException(GMessageID::cInvalidDataToDecode);
    const uint32_t word = static_cast<uint32_t>(value);
    for (int32_t i = 0; i < n - 1; ++i) out[i] = static_cast<unsigned char>(word >> (24 - 8 * i));
    return n - 1;
}

int32_t GASCII85Decode::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (count < 1) return mPending.IsEmpty() && mEnded ? -1 : 0;
    // The buffer was cleared above, so the swap also leaves mPending empty.
    buffer.Swap(mPending);
    int32_t length = buffer.GetLength();
    // Room for a whole group past the count; the buffer grows with the output, so a large count
    // asks for no memory that the data does not fill.
    int32_t room = length;
    unsigned char* out = nullptr;
    unsigned char group[5];
    try {
        while (length < count && !mEnded) {
            if (room - length < 4) {
                const int64_t wanted = std::max<int64_t>(2 * static_cast<int64_t>(room), 4096);
                // A group is begun only below count and adds at most 4 bytes, so count + 3 is the
                // most room ever needed.
                room = static_cast<int32_t>(std::min<int64_t>(wanted, static_cast<int64_t>(count) + 3));
                buffer.SetLength(room);
                out = buffer.GetWritePtr();
            }
            // Whole groups of five digits within the chunk, the usual case, go without copying.
            const int32_t left = mInput.Available(*mSource);
            const unsigned char* p = left > 0 ? mInput.Peek() : nullptr;
            int32_t taken = 0;
            while (left - taken >= 5 && length < count && room - length >= 4) {
                const unsigned char* g = p + taken;
                if (g[0] < '!' || g[0] > 'u' || g[1] < '!' || g[1] > 'u' || g[2] < '!' || g[2] > 'u' ||
                    g[3] < '!' || g[3] > 'u' || g[4] < '!' || g[4] > 'u')
                    break;
                const uint64_t value =
                    (((static_cast<uint64_t>(g[0] - 33) * 85 + (g[1] - 33)) * 85 + (g[2] - 33)) * 85 + (g[3] - 33)) * 85 +
                    (g[4] - 33);
                // "s8W-!" gives exactly 4294967295, the largest value a group may have.
                if (value > 0xFFFFFFFFu) throw GSimpleException(GMessageID::cInvalidDataToDecode);
                out[length] = static_cast<unsigned char>(value >> 24);
                out[length + 1] = static_cast<unsigned char>(value >> 16);
                out[length + 2] = static_cast<unsigned char>(value >> 8);
                out[length + 3] = static_cast<unsigned char>(value);
                length += 4;
                taken += 5;
            }
            mInput.Advance(taken);
            // After a fast run the loop conditions are checked anew; the slower path below is
            // taken only when the run found no whole group at all.
            if (taken > 0 || length >= count || room - length < 4) continue;
            const int32_t n = PrepareDataForDecode(group);
            // With n at 0 DecodeBytes would return -1 and shorten the output.
            if (n > 0) length += DecodeBytes(group, n, out + length);
        }
    } catch (...) {
        buffer.Clear();
        throw;
    }
    if (length > count) {
        mPending.Set(buffer.GetRawData() + count, length - count);
        length = count;
    }
    buffer.SetLength(length);
    return length > 0 ? length : -1;
}

void GASCII85Decode::Reset()
{
    mPending.Clear();
    // Text read ahead belongs to the old position and would otherwise be decoded before the
    // restarted data.
    mInput.Clear();
    mEnded = false;
    mSource->Reset();
}
