// framework/imaging/JBIG2StreamInput.h - the byte sources of the JBIG2 decoder.
#ifndef FRAMEWORK_IMAGING_JBIG2STREAMINPUT_H
#define FRAMEWORK_IMAGING_JBIG2STREAMINPUT_H

#include <cstddef>
#include <cstdint>
#include <vector>

/// Where the decoder takes its bytes from.
class JBIG2StreamInput
{
public:
    virtual ~JBIG2StreamInput() = default;
    /// The next byte (0 to 255), or -1 at the end.
    virtual int32_t GetByte() = 0;
    /// Answered with -1; the decoder never asks.
    virtual int32_t GetPosition() { return -1; }
    /// Back to the first byte.
    virtual void Rewind() = 0;

protected:
    JBIG2StreamInput() = default;
    JBIG2StreamInput(const JBIG2StreamInput&) = delete;
    JBIG2StreamInput& operator=(const JBIG2StreamInput&) = delete;
};

/// Bytes held in memory: the data of a segment whose end had to be found by reading ahead.
class JBIG2BufferInput : public JBIG2StreamInput
{
public:
    JBIG2BufferInput() = default;
    std::vector<uint8_t>& Bytes() { return mBytes; }
    int32_t GetByte() override { return mPos < mBytes.size() ? mBytes[mPos++] : -1; }
    void Rewind() override { mPos = 0; }

private:
    std::vector<uint8_t> mBytes;
    size_t mPos = 0;
};

/// The input as the segment decoders see it: while a segment's data is being read, no more than
/// its data length can be taken, so that a damaged segment never eats into the next one.
class JBIG2SegmentReader
{
public:
    /// The input, with no limit.
    void Attach(JBIG2StreamInput* input)
    {
        mInput = input;
        mBounded = false;
    }
    /// From now on at most count bytes.
    void Limit(uint32_t count)
    {
        mBounded = true;
        mLeft = count;
    }
    void Unlimit() { mBounded = false; }
    JBIG2StreamInput* GetInput() const { return mInput; }

    /// What Narrow saves of the limit around it.
    struct Saved {
        bool bounded;
        uint32_t left;
        uint32_t count;
    };
    /// From now on at most count bytes (fewer when less is left), until Widen.
    Saved Narrow(uint32_t count)
    {
        const Saved saved{mBounded, mLeft, count};
        if (!mBounded || count < mLeft) mLeft = count;
        mBounded = true;
        return saved;
    }
    /// Skips what is left of the narrowed bytes and goes back to the limit around them.
    void Widen(const Saved& saved)
    {
        while (mLeft > 0 && GetByte() >= 0) {
        }
        mBounded = saved.bounded;
        mLeft = saved.bounded ? saved.left - (saved.count < saved.left ? saved.count : saved.left) : 0;
    }
    bool IsBounded() const { return mBounded; }
    uint32_t GetLeft() const { return mLeft; }

    int32_t GetByte()
    {
        if (!mInput || (mBounded && mLeft == 0)) return -1;
        const int32_t c = mInput->GetByte();
        if (c >= 0 && mBounded) --mLeft;
        return c;
    }

private:
    JBIG2StreamInput* mInput = nullptr;
    bool mBounded = false;
    uint32_t mLeft = 0;
};

#endif // FRAMEWORK_IMAGING_JBIG2STREAMINPUT_H
