#include "GDecryptInStream.h"

#include "GBuffer.h"
#include "GByteScrambler.h"

GDecryptInStream::GDecryptInStream(GInStream& source) : mSource(&source), mOwner(false) {}

GDecryptInStream::GDecryptInStream(GInStream* source) : mSource(source), mOwner(true) {}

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
