/*
 * Passes reads through to a source and unscrambles the delivered bytes in place, holding no data
 * of its own between calls. Only an object built from a pointer owns its source, so copies must
 * not be used after that owner is gone.
 */
#include "GDecryptInStream.h"

#include "GBuffer.h"
#include "GByteScrambler.h"

GDecryptInStream::GDecryptInStream(GInStream& source) : mSource(&source), mOwner(false) {}

GDecryptInStream::GDecryptInStream(GInStream* source) : mSource(source), mOwner(true) {}

GDecryptInStream::GDecryptInStream(const GDecryptInStream& other) : GInStream(), mSource(other.mSource), mOwner(false) {}

GDecryptInStream& GDecryptInStream::operator=(const GDecryptInStream& other)
{
    // The same stream keeps its owner, so that a copy assigned back does not delete it.
    if (mSource == other.mSource) return *this;
    if (mOwner) delete mSource;
    mSource = other.mSource;
    mOwner = false;
    return *this;
}

GDecryptInStream::~GDecryptInStream()
{
    if (mOwner) delete mSource;
}

GInStream* GDecryptInStream::CreateClone() const
{
    return nullptr;
}

int32_t GDecryptInStream::Read(GBuffer& buffer, int32_t count)
{
    const int32_t got = mSource->Read(buffer, count);
    // Goes by the buffer's length rather than the result, so whatever bytes the source left there
    // are converted.
    if (buffer.GetLength() > 0) {
        unsigned char* p = buffer.GetWritePtr();
        for (int32_t i = 0; i < buffer.GetLength(); ++i) p[i] = GByteScrambler::Unscramble(p[i]);
    }
    return got;
}

void GDecryptInStream::Reset()
{
    mSource->Reset();
}
