/*
 * Passes its source's bytes through and fills what is left of each request with "0" characters
 * until the wanted number is reached. mZerosAdded carries the count from one Read to the next.
 */
#include "GAddZeroes.h"

#include "GBuffer.h"

GAddZeroes::GAddZeroes(GInStream& source, int32_t zerosWanted, int32_t zerosAdded)
    : mSource(&source), mOwner(false), mZerosAdded(zerosAdded), mZerosWanted(zerosWanted)
{
}

GAddZeroes::GAddZeroes(GInStream* source, int32_t zerosWanted, int32_t zerosAdded)
    : mSource(source), mOwner(true), mZerosAdded(zerosAdded), mZerosWanted(zerosWanted)
{
}

GAddZeroes::~GAddZeroes()
{
    if (mOwner) delete mSource;
}

GInStream* GAddZeroes::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (!source) return nullptr;
    return new GAddZeroes(source, mZerosWanted, mZerosAdded);
}

int32_t GAddZeroes::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (count < 1) return 0;
    const int32_t got = mSource->Read(buffer, count);
    if (got <= 0) buffer.Clear();
    // With count 10, 6 source bytes and 8 zeros wanted, this call adds 4 zeros and the next adds
    // the other 4.
    const int32_t room = count - buffer.GetLength();
    const int32_t left = mZerosWanted - mZerosAdded;
    const int32_t zeros = room < left ? room : left;
    for (int32_t i = 0; i < zeros; ++i) buffer += static_cast<unsigned char>('0');
    // More zeros added than wanted makes the number negative, which must not change the count.
    if (zeros > 0) mZerosAdded += zeros;
    return buffer.GetLength() > 0 ? buffer.GetLength() : -1;
}

void GAddZeroes::Reset()
{
    mZerosAdded = 0;
    mSource->Reset();
}
