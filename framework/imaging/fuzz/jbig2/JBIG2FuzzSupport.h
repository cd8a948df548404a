// framework/imaging/fuzz/JBIG2FuzzSupport.h - the decoder over fuzz bytes.
#ifndef FRAMEWORK_IMAGING_FUZZ_JBIG2FUZZSUPPORT_H
#define FRAMEWORK_IMAGING_FUZZ_JBIG2FUZZSUPPORT_H

#include "JBIG2StreamInput.h"

#include <cstddef>
#include <cstdint>

/// Borrowed bytes as a decoder input.
class JBIG2FuzzInput : public JBIG2StreamInput
{
public:
    JBIG2FuzzInput(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    int32_t GetByte() override { return mPos < mSize ? mData[mPos++] : -1; }
    void Rewind() override { mPos = 0; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

#endif // FRAMEWORK_IMAGING_FUZZ_JBIG2FUZZSUPPORT_H
