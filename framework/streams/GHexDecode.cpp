/*
 * Turns hex text pulled from a source stream into bytes, one Read at a time. A 256-entry table
 * sorts each character into digit, white space, end marker or invalid, and Read pairs digits until
 * it has count bytes or the data ends. A pending first digit lives only inside one Read, so the
 * filter's own state between calls is just the ended flag, which CreateClone copies and Reset
 * clears.
 */
#include "GHexDecode.h"

#include "GBuffer.h"
#include "GException.h"
#include "GMessageIDs.h"
#include "GStringSupport.h"

#include <climits>

namespace {

const signed char cWhiteSpace = -2;
const signed char cEndMarker = -3;
const signed char cInvalid = -1;

/// For every byte: its digit value, or what else it is to the decoder.
struct CharClasses
{
    CharClasses()
    {
        for (int c = 0; c < 256; ++c) {
            const unsigned char b = static_cast<unsigned char>(c);
            const int value = GStringSupport::HexDigitValue(b);
            // The three codes are negative so that they cannot collide with digit values 0 to 15,
            // which lets Read test for a digit with a single comparison.
            mValue[c] = value >= 0 ? static_cast<signed char>(value)
                        : GStringSupport::IsFilterWhiteSpace(b) ? cWhiteSpace
                        : b == '>' ? cEndMarker
                                   : cInvalid;
        }
    }
    signed char mValue[256];
};

const CharClasses& Classes()
{
    // Built on the first call and shared by all decoders afterwards.
    static const CharClasses sClasses;
    return sClasses;
}

} // namespace

GHexDecode::GHexDecode(GInStream& source) : mSource(&source), mOwner(false) {}

GHexDecode::GHexDecode(GInStream* source) : mSource(source), mOwner(true) {}

GHexDecode::~GHexDecode()
{
    if (mOwner) delete mSource;
}

GInStream* GHexDecode::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (!source) return nullptr;
    // The pointer constructor makes the new decoder own the cloned source.
    auto* clone = new GHexDecode(source);
    clone->mEnded = mEnded;
    return clone;
}

int32_t GHexDecode::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (count <= 0) return mEnded ? -1 : 0;
    const CharClasses& classes = Classes();
    GBuffer chunk;
    int held = -1;
    int32_t produced = 0;
    // White space uses up characters without giving bytes, so one call may need several rounds.
    // For "4 1 42 43" and a count of 3, the rounds ask for 6, 2 and 1 characters and give 0x41
    // 0x42, then nothing but a held 4, then 0x43.
    while (!mEnded && produced < count) {
        // No more characters than the remaining bytes need, so no digit is left over between calls.
        int64_t wanted = 2 * static_cast<int64_t>(count - produced) - (held >= 0 ? 1 : 0);
        if (wanted > INT32_MAX) wanted = INT32_MAX;
        const int32_t got = mSource->Read(chunk, static_cast<int32_t>(wanted));
        if (got <= 0) {
            mEnded = true;
            break;
        }
        // Room for every byte the chunk can give; the length is cut to what was made below.
        buffer.SetLength(produced + chunk.GetLength() / 2 + 1);
        unsigned char* out = buffer.GetWritePtr();
        const unsigned char* in = chunk.GetRawData();
        const int32_t n = chunk.GetLength();
        for (int32_t i = 0; i < n; ++i) {
            const signed char value = classes.mValue[in[i]];
            if (value >= 0) {
                if (held < 0) {
                    held = value;
                } else {
                    out[produced++] = static_cast<unsigned char>((held << 4) | value);
                    held = -1;
                }
            } else if (value == cWhiteSpace) {
                continue;
            } else if (value == cEndMarker) {
                // The text "4>" gives the byte 0x40.
                if (held >= 0) out[produced++] = static_cast<unsigned char>(held << 4);
                held = -1;
                mEnded = true;
                break;
            } else {
                // Bytes already decoded in this call are discarded too, while the source stays
                // past the chunk it delivered.
                buffer.Clear();
                throw GSimpleException(GMessageID::cInvalidDataToDecode);
            }
        }
        buffer.SetLength(produced);
    }
    // Bytes made before the end are delivered first; the following call then reports -1.
    if (produced > 0) return produced;
    return mEnded ? -1 : 0;
}

void GHexDecode::Reset()
{
    mSource->Reset();
    mEnded = false;
}
