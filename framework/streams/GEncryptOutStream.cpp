/*
 * Scrambles each buffer on its way to a target, keeping nothing between calls. Only an object
 * built from a pointer deletes the target, so copies depend on that owner staying alive.
 */
#include "GEncryptOutStream.h"

#include "GBuffer.h"
#include "GByteScrambler.h"

GEncryptOutStream::GEncryptOutStream(GOutStream& target) : mTarget(&target), mOwner(false) {}

GEncryptOutStream::GEncryptOutStream(GOutStream* target) : mTarget(target), mOwner(true) {}

GEncryptOutStream::GEncryptOutStream(const GEncryptOutStream& other) : GOutStream(), mTarget(other.mTarget), mOwner(false) {}

GEncryptOutStream& GEncryptOutStream::operator=(const GEncryptOutStream& other)
{
    // The same stream keeps its owner, so that a copy assigned back does not delete it.
    if (mTarget == other.mTarget) return *this;
    if (mOwner) delete mTarget;
    mTarget = other.mTarget;
    mOwner = false;
    return *this;
}

GEncryptOutStream::~GEncryptOutStream()
{
    if (mOwner) delete mTarget;
}

int32_t GEncryptOutStream::Write(const GBuffer& buffer)
{
    // The input is const and still belongs to the caller, so the bytes are changed in a copy.
    GBuffer copy(buffer);
    unsigned char* p = copy.GetWritePtr();
    for (int32_t i = 0; i < copy.GetLength(); ++i) p[i] = GByteScrambler::Scramble(p[i]);
    return mTarget->Write(copy);
}
