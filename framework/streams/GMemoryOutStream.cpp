/*
 * Appends each write to the end of a buffer that the stream either borrows or, given a pointer,
 * owns.
 */
#include "GMemoryOutStream.h"

#include "GBuffer.h"

GMemoryOutStream::GMemoryOutStream(GBuffer& buffer) : mBuffer(&buffer), mOwner(false) {}

GMemoryOutStream::GMemoryOutStream(GBuffer* buffer) : mBuffer(buffer), mOwner(true) {}

GMemoryOutStream::~GMemoryOutStream()
{
    if (mOwner) delete mBuffer;
}

int32_t GMemoryOutStream::Write(const GBuffer& buffer)
{
    *mBuffer += buffer;
    return buffer.GetLength();
}
