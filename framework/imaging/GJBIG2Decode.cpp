// framework/imaging/GJBIG2Decode.cpp
#include "GJBIG2Decode.h"

#include "JBIG2Stream.h"

#include <new>

// Feeds a JBIG2Stream from framework streams and hands its page out as a filter. The constructors
// wrap their streams in GJBIG2StreamInput, which turns block reads into single bytes, and Start
// gives these to the decoder and runs it. Read then only drains finished page bytes.
GJBIG2StreamInput::~GJBIG2StreamInput()
{
    if (mOwnsSource) delete mSource;
}

int32_t GJBIG2StreamInput::GetByte()
{
    // An empty chunk with the cursor at 0 also lands here, so the first call and the one after a
    // Rewind refill the same way.
    if (mCursor >= mChunk.GetLength()) {
        mCursor = 0;
        if (!mSource || mSource->Read(mChunk, 4096) <= 0) {
            mChunk.Clear();
            return -1;
        }
    }
    return mChunk.GetRawData()[mCursor++];
}

void GJBIG2StreamInput::Rewind()
{
    if (mSource) mSource->Reset();
    mChunk.Clear();
    mCursor = 0;
}

GJBIG2Decode::GJBIG2Decode(GInStream& data, GInStream& globals)
{
    Start(new GJBIG2StreamInput(&data, false), new GJBIG2StreamInput(&globals, false));
}

GJBIG2Decode::GJBIG2Decode(GInStream& data)
{
    Start(new GJBIG2StreamInput(&data, false), nullptr);
}

GJBIG2Decode::GJBIG2Decode(GInStream* data, GInStream* globals)
{
    Start(new GJBIG2StreamInput(data, true), globals ? new GJBIG2StreamInput(globals, true) : nullptr);
}

void GJBIG2Decode::Start(JBIG2StreamInput* data, JBIG2StreamInput* globals)
{
    try {
        mDecoder = new JBIG2Stream(data, globals);
    } catch (const std::bad_alloc&) {
        // No decoder took the inputs over, so they are deleted here; mDecoder stays null and Read
        // answers -1.
        delete data;
        delete globals;
        return;
    }
    try {
        mDecoder->Restart();
    } catch (const std::bad_alloc&) {
        // Whatever the page holds by then is what the filter gives.
    }
}

GJBIG2Decode::~GJBIG2Decode()
{
    delete mDecoder;
}

GInStream* GJBIG2Decode::CreateClone() const
{
    return nullptr;
}

int32_t GJBIG2Decode::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (!mDecoder || count < 1) return -1;
    // A piece at a time: a huge count asks for no huge buffer.
    if (count > (1 << 20)) count = 1 << 20;
    buffer.SetLength(count);
    unsigned char* out = buffer.GetWritePtr();
    int32_t n = 0;
    // The count is tested before GetPageByte is called, so no byte is taken that has no room.
    for (int32_t c; n < count && (c = mDecoder->GetPageByte()) >= 0;) out[n++] = static_cast<unsigned char>(c);
    buffer.SetLength(n);
    return n > 0 ? n : -1;
}

void GJBIG2Decode::Reset()
{
    if (!mDecoder) return;
    try {
        mDecoder->Restart();
    } catch (const std::bad_alloc&) {
    }
}
