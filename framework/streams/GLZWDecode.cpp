/*
 * Expands LZW codes of growing width into bytes as they are asked for. The first Read sets up the
 * table through InitializeDecoder; after that a code adds at most one dictionary entry and
 * DecodeData writes its string to the caller's buffer. When the requested count cuts a string
 * short, the rest waits in mString and the next Read delivers it first. mOut, mWritten and
 * mRequested describe the output of the Read in progress, so the helpers that write output work
 * only inside it.
 */
#include "GLZWDecode.h"

#include "GBuffer.h"
#include "GException.h"
#include "GMessageIDs.h"

#include <algorithm>
#include <cstring>

namespace {

const int32_t cClear = 256;
const int32_t cEnd = 257;
const int32_t cFirstFree = 258;

} // namespace

GLZWDecode::GLZWDecode(GInStream& source, bool earlyChange)
    : mSource(&source), mOwner(false), mEarlyChange(earlyChange)
{
}

GLZWDecode::GLZWDecode(GInStream* source, bool earlyChange) : mSource(source), mOwner(true), mEarlyChange(earlyChange)
{
}

GLZWDecode::GLZWDecode(const GLZWDecode& other, GInStream* source) : GLZWDecode(other)
{
    // The copied members still name the other decoder's source; the clone takes its own one and
    // owns it, whatever mOwner was in the original.
    mSource = source;
    mOwner = true;
    mOut = nullptr;
}

GLZWDecode::~GLZWDecode()
{
    if (mOwner) delete mSource;
}

GInStream* GLZWDecode::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (!source) return nullptr;
    return new GLZWDecode(*this, source);
}

bool GLZWDecode::ReadByte(unsigned char& c)
{
    // A source answering 0 counts as ended, as for every reader, so an idle source cannot hold
    // the decoder in a loop.
    return mInput.GetNextByte(*mSource, c);
}

int32_t GLZWDecode::GetCode()
{
    unsigned char c = 0;
    // Fewer than 12 unread bits are left when a byte is added, so 32 bits suffice, and the mask
    // hides used bits still above them. From the 16 starting bits a 9-bit code leaves 7, so the
    // next code needs one more byte.
    while (mBitCount < mWidth) {
        if (!ReadByte(c)) return cEnd;
        mBits = mBits << 8 | c;
        mBitCount += 8;
    }
    mBitCount -= mWidth;
    return static_cast<int32_t>(mBits >> mBitCount) & ((1 << mWidth) - 1);
}

void GLZWDecode::InitializeDecoder()
{
    mBits = 0;
    mBitCount = 0;
    mWidth = 9;
    mGrowAt = 512 - (mEarlyChange ? 1 : 0);
    unsigned char c = 0;
    for (int i = 0; i < 2; ++i) {
        if (!ReadByte(c)) throw GSimpleException(GMessageID::cInvalidDataToDecode);
        mBits = mBits << 8 | c;
        mBitCount += 8;
    }
    for (int32_t i = 0; i < 256; ++i) mTable[i] = DictEntry(static_cast<unsigned char>(i));
    mTable[cClear] = DictEntry();
    mTable[cEnd] = DictEntry();
    mNextCode = cFirstFree;
    mInitialized = true;
    ClearTable();
}

void GLZWDecode::ClearTable()
{
    for (;;) {
        mWidth = 9;
        mGrowAt = 512 - (mEarlyChange ? 1 : 0);
        // Old entries stay in the table but are out of reach: Read rejects codes above mNextCode
        // and fills that slot before using it.
        mNextCode = cFirstFree;
        const int32_t code = GetCode();
        if (code == cClear) continue;
        // The first code after a clear has no predecessor to extend, so it must be a plain byte,
        // and no entry is made for it.
        if (code > cEnd) throw GSimpleException(GMessageID::cInvalidDataToDecode);
        if (code == cEnd) {
            mEnded = true;
            return;
        }
        mPrevious = code;
        mOut[mWritten++] = static_cast<unsigned char>(code);
        return;
    }
}

void GLZWDecode::DecodeData(int32_t code)
{
    const int32_t length = mTable[code].length;
    const int32_t room = mRequested - mWritten;
    unsigned char* target = length <= room ? mOut + mWritten : mString;
    // The links lead from the last byte to the first, so the string is filled in from its end.
    for (int32_t i = length - 1, at = code; i >= 0; --i) {
        target[i] = mTable[at].last;
        at = mTable[at].prefix;
    }
    if (length <= room) {
        mWritten += length;
        return;
    }
    std::memcpy(mOut + mWritten, mString, static_cast<size_t>(room));
    mWritten += room;
    mStringAt = room;
    mStringPending = length - room;
}

void GLZWDecode::GetDataFromOutputBuffer()
{
    const int32_t n = mStringPending < mRequested - mWritten ? mStringPending : mRequested - mWritten;
    std::memcpy(mOut + mWritten, mString + mStringAt, static_cast<size_t>(n));
    mWritten += n;
    mStringAt += n;
    mStringPending -= n;
}

int32_t GLZWDecode::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (mEnded && mStringPending == 0) return -1;
    if (count < 1) return 0;
    // The buffer grows with the output, always by room for the longest string, so a large count
    // asks for no memory that the data does not fill.
    mWritten = 0;
    mRequested = 0;
    auto makeRoom = [&]() {
        if (mRequested == count || mRequested - mWritten >= cTableSize) return;
        const int64_t wanted = std::max<int64_t>(2 * static_cast<int64_t>(mRequested), mWritten + cTableSize);
        mRequested = wanted < count ? static_cast<int32_t>(wanted) : count;
        buffer.SetLength(mRequested);
        mOut = buffer.GetWritePtr();
    };
    try {
        // Room comes first because InitializeDecoder may already write a byte through mOut.
        makeRoom();
        if (!mInitialized) InitializeDecoder();
        // The rest of a cut string must go out before more is decoded, as another cut string would
        // overwrite mString.
        GetDataFromOutputBuffer();
        while (!mEnded) {
            makeRoom();
            if (mWritten >= mRequested) break;
            const int32_t code = GetCode();
            if (code == cEnd) {
                mEnded = true;
                break;
            }
            if (code == cClear) {
                ClearTable();
                continue;
            }
            if (code > mNextCode) throw GSimpleException(GMessageID::cInvalidDataToDecode);
            // With all 4096 entries taken, decoding goes on with the table as it is until a clear
            // code comes.
            if (mNextCode < cTableSize) {
                const DictEntry& previous = mTable[mPrevious];
                // For the code not yet entered the string is the previous one plus its own first byte.
                mTable[mNextCode] = DictEntry(static_cast<int16_t>(mPrevious), previous,
                                              code < mNextCode ? mTable[code] : previous);
                ++mNextCode;
                const int32_t early = mEarlyChange ? 1 : 0;
                // With early change the width becomes 10 when mNextCode reaches 511, then 11 at
                // 1023 and 12 at 2047; at 4095 the test stops a thirteenth bit. Without it the
                // steps are 512, 1024 and 2048.
                if (mNextCode == mGrowAt && mGrowAt != cTableSize - early) {
                    ++mWidth;
                    mGrowAt = 2 * (mGrowAt + early) - early;
                }
            }
            DecodeData(code);
            mPrevious = code;
        }
    } catch (...) {
        mOut = nullptr;
        buffer.Clear();
        throw;
    }
    mOut = nullptr;
    buffer.SetLength(mWritten);
    return mWritten > 0 ? mWritten : -1;
}

void GLZWDecode::ResetInternal()
{
    mInput.Clear();
    mStringAt = 0;
    mStringPending = 0;
    mInitialized = false;
    mEnded = false;
    mPrevious = -1;
}

void GLZWDecode::Reset()
{
    ResetInternal();
    mSource->Reset();
}
