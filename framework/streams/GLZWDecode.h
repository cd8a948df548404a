// framework/streams/GLZWDecode.h - an input filter that expands LZW coded data.
#ifndef FRAMEWORK_STREAMS_GLZWDECODE_H
#define FRAMEWORK_STREAMS_GLZWDECODE_H

#include "GInStream.h"
#include "GSourceChunk.h"

#include <cstdint>

/// One dictionary string: linked to the string one byte shorter, so that no string is copied.
struct DictEntry
{
    DictEntry() = default;
    explicit DictEntry(unsigned char c) : prefix(-1), last(c), length(1), first(c) {}
    DictEntry(int16_t prefixCode, const DictEntry& previous, const DictEntry& current)
        : prefix(prefixCode), last(current.first), length(static_cast<int16_t>(previous.length + 1)),
          first(previous.first)
    {
    }

    int16_t prefix = -1;
    unsigned char last = 0;
    int16_t length = 0;
    unsigned char first = 0;
};

/// Codes of 9 to 12 bits, most significant bit first: 256 clears the dictionary, 257 ends the
/// data, and so does the source's end. With early change the width grows one code sooner, as
/// TIFF and most PDF writers do. Bad codes and a source of fewer than two bytes throw
/// GSimpleException 2452. The decoder allocates nothing while decoding but its input chunk.
class GLZWDecode : public GInStream
{
public:
    /// Borrows the source.
    GLZWDecode(GInStream& source, bool earlyChange);
    /// Adopts the source.
    GLZWDecode(GInStream* source, bool earlyChange);
    ~GLZWDecode() override;
    GLZWDecode& operator=(const GLZWDecode&) = delete;

    /// Over a clone of the source, in the same state; null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    /// Up to count bytes, or -1 when there is nothing more; a count below 1 delivers nothing.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// The next Read rebuilds the dictionary and starts over.
    void Reset() override;

private:
    static const int32_t cTableSize = 4096;

    GLZWDecode(const GLZWDecode& other, GInStream* source);

    bool ReadByte(unsigned char& c);
    int32_t GetCode();
    void InitializeDecoder();
    void ClearTable();
    void DecodeData(int32_t code);
    void GetDataFromOutputBuffer();
    void ResetInternal();

    GInStream* mSource;
    bool mOwner;
    GSourceChunk mInput{2048};
    unsigned char mString[cTableSize];
    int32_t mStringAt = 0;
    int32_t mStringPending = 0;
    unsigned char* mOut = nullptr;
    int32_t mWritten = 0;
    int32_t mRequested = 0;
    bool mInitialized = false;
    int32_t mPrevious = -1;
    bool mEnded = false;
    DictEntry mTable[cTableSize];
    int32_t mNextCode = 258;
    bool mEarlyChange;
    uint32_t mBits = 0;
    int32_t mGrowAt = 512;
    int32_t mWidth = 9;
    int32_t mBitCount = 0;
};

#endif // FRAMEWORK_STREAMS_GLZWDECODE_H
