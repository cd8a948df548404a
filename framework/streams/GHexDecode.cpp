#include "GHexDecode.h"

#include "GBuffer.h"
#include "GException.h"
#include "GStringSupport.h"

#include <climits>

namespace {

const int32_t cInvalidData = 2452;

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
    auto* clone = new GHexDecode(source);
    clone->mEnded = mEnded;
    return clone;
}

int32_t GHexDecode::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (count <= 0) return mEnded ? -1 : 0;
    GBuffer chunk;
    int held = -1;
    int32_t produced = 0;
    while (!mEnded && produced < count) {
        // No more characters than the remaining bytes need, so no digit is left over between calls.
        int64_t wanted = 2 * static_cast<int64_t>(count - produced) - (held >= 0 ? 1 : 0);
        if (wanted > INT32_MAX) wanted = INT32_MAX;
        const int32_t got = mSource->Read(chunk, static_cast<int32_t>(wanted));
        if (got <= 0) {
            mEnded = true;
            break;
        }
        for (int32_t i = 0; i < chunk.GetLength(); ++i) {
            const unsigned char c = chunk[i];
            if (GStringSupport::IsWhiteSpace(c)) continue;
            if (c == '>') {
                if (held >= 0) buffer += static_cast<unsigned char>(held << 4);
                held = -1;
                mEnded = true;
                break;
            }
            const int value = GStringSupport::HexDigitValue(c);
            if (value < 0) {
                buffer.Clear();
                throw GSimpleException(cInvalidData);
            }
            if (held < 0) {
                held = value;
            } else {
                buffer += static_cast<unsigned char>((held << 4) | value);
                held = -1;
            }
        }
        produced = buffer.GetLength();
    }
    if (produced > 0) return produced;
    return mEnded ? -1 : 0;
}

void GHexDecode::Reset()
{
    mSource->Reset();
    mEnded = false;
}
