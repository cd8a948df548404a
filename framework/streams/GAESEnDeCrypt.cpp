#include "GAESEnDeCrypt.h"

#include "GCryptLibrary.h"
#include "GException.h"
#include "GMessageIDs.h"
#include "rijndael.h"

#include <algorithm>
#include <cstring>

namespace {

const int32_t cBlock = 16;
// Source bytes asked for per step of a large Read, so that a huge count does not pull the whole
// source into memory at once.
const int32_t cMostInputPerStep = 65536;

void XorBlock(unsigned char* into, const unsigned char* with)
{
    for (int i = 0; i < cBlock; ++i) into[i] ^= with[i];
}

/// Makes room for `length` bytes in `out`, growing by doubling so that a Read of many steps copies
/// its output only a few times; the length is set to `length`.
unsigned char* GrowTo(GBuffer& out, int32_t length)
{
    const int64_t doubled = std::min<int64_t>(2 * int64_t(out.GetAllocatedLength()), INT32_MAX - 2);
    if (length > out.GetAllocatedLength()) out.Allocate(static_cast<int32_t>(std::max<int64_t>(length, doubled)));
    out.SetLength(length);
    return out.GetWritePtr();
}

} // namespace

GAESEnDeCrypt::GAESEnDeCrypt(GInStream& source, const GBuffer& key, AESDirection direction, AESMode mode,
                             const GBuffer& initVector)
    : mSource(&source), mOwner(false), mDirection(direction), mMode(mode), mGivenInitVector(initVector)
{
    Initialize(key);
}

GAESEnDeCrypt::GAESEnDeCrypt(GInStream* source, const GBuffer& key, AESDirection direction, AESMode mode,
                             const GBuffer& initVector)
    : mSource(source), mOwner(true), mDirection(direction), mMode(mode), mGivenInitVector(initVector)
{
    try {
        Initialize(key);
    } catch (...) {
        delete mSource;
        throw;
    }
}

GAESEnDeCrypt::GAESEnDeCrypt(const GAESEnDeCrypt& other, GInStream* source)
    : mSource(source),
      mOwner(true),
      mInput(other.mInput),
      mPending(other.mPending),
      mEndSeen(other.mEndSeen),
      mFinished(other.mFinished),
      mAnyBlock(other.mAnyBlock),
      mError(other.mError),
      mKey(other.mKey),
      mRounds(other.mRounds),
      mDirection(other.mDirection),
      mMode(other.mMode),
      mGivenInitVector(other.mGivenInitVector),
      mInitVector(other.mInitVector)
{
    std::memcpy(mRoundKeys, other.mRoundKeys, sizeof mRoundKeys);
    std::memcpy(mChain, other.mChain, sizeof mChain);
}

GAESEnDeCrypt::~GAESEnDeCrypt()
{
    if (mOwner) delete mSource;
    if (!mKey.IsEmpty()) GCryptLibrary::Wipe(mKey.GetWritePtr(), static_cast<size_t>(mKey.GetLength()));
    GCryptLibrary::Wipe(mRoundKeys, sizeof mRoundKeys);
    GCryptLibrary::Wipe(mChain, sizeof mChain);
}

void GAESEnDeCrypt::Initialize(const GBuffer& key)
{
    const int32_t length = key.GetLength();
    if (length != 16 && length != 24 && length != 32) throw GSimpleException(GMessageID::cIncorrectAESKeyLength);
    mKey = key;
    mRounds = mDirection == cEncrypt ? rijndaelSetupEncrypt(mRoundKeys, mKey.GetPtr(), 8 * length)
                                     : rijndaelSetupDecrypt(mRoundKeys, mKey.GetPtr(), 8 * length);
    ResetChaining();
}

void GAESEnDeCrypt::ResetChaining()
{
    mInput.Clear();
    mPending.Clear();
    mEndSeen = false;
    mFinished = false;
    mAnyBlock = false;
    mError = 0;
    if (mMode == cECB) return;
    if (mDirection == cEncrypt) {
        if (mInitVector.IsEmpty()) {
            if (mGivenInitVector.IsEmpty()) {
                mInitVector.SetLength(cBlock);
                GCryptLibrary::Randomize(mInitVector.GetWritePtr(), cBlock);
            } else if (mGivenInitVector.GetLength() != cBlock) {
                throw GSimpleException(GMessageID::cInvalidDataToEncode);
            } else {
                mInitVector = mGivenInitVector;
            }
        }
        mPending = mInitVector;
    } else {
        FillInput(cBlock);
        if (mInput.GetLength() > 0 && mInput.GetLength() < cBlock)
            throw GSimpleException(GMessageID::cInvalidDataToDecode);
        mInput.GetSubBuffer(mInitVector, 0, mInput.GetLength());
        mInput.Clear();
    }
    if (mInitVector.GetLength() == cBlock) std::memcpy(mChain, mInitVector.GetPtr(), cBlock);
}

void GAESEnDeCrypt::GetInitVector(GBuffer& initVector) const
{
    initVector = mInitVector;
}

GInStream* GAESEnDeCrypt::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (source == nullptr) return nullptr;
    return new GAESEnDeCrypt(*this, source);
}

void GAESEnDeCrypt::FillInput(int32_t size)
{
    if (mEndSeen || mInput.GetLength() >= size) return;
    if (mInput.GetAllocatedLength() < size) mInput.Allocate(size);
    GBuffer chunk;
    while (mInput.GetLength() < size) {
        const int32_t got = mSource->Read(chunk, size - mInput.GetLength());
        if (got <= 0 || chunk.IsEmpty()) {
            mEndSeen = true;
            return;
        }
        mInput.AppendByteArray(chunk.GetPtr(), chunk.GetLength());
    }
}

void GAESEnDeCrypt::ChainedEnDeCrypt(unsigned char* out, int32_t blocks)
{
    const unsigned char* in = mInput.GetPtr();
    for (int32_t i = 0; i < blocks; ++i, in += cBlock, out += cBlock) {
        if (mDirection == cEncrypt) {
            if (mMode == cCBC) {
                unsigned char block[cBlock];
                std::memcpy(block, in, cBlock);
                XorBlock(block, mChain);
                rijndaelEncrypt(mRoundKeys, mRounds, block, out);
                std::memcpy(mChain, out, cBlock);
            } else {
                rijndaelEncrypt(mRoundKeys, mRounds, in, out);
            }
        } else {
            rijndaelDecrypt(mRoundKeys, mRounds, in, out);
            if (mMode == cCBC) {
                XorBlock(out, mChain);
                std::memcpy(mChain, in, cBlock);
            }
        }
    }
    if (blocks > 0) mAnyBlock = true;
    mInput.Remove(0, blocks * cBlock);
}

void GAESEnDeCrypt::FinishData(GBuffer& out)
{
    if (mDirection == cEncrypt) {
        const int32_t rest = mInput.GetLength();
        const unsigned char pad = static_cast<unsigned char>(cBlock - rest);
        for (int32_t i = rest; i < cBlock; ++i) mInput += pad;
        const int32_t old = out.GetLength();
        ChainedEnDeCrypt(GrowTo(out, old + cBlock) + old, 1);
        mFinished = true;
        return;
    }
    // Valid data always ends in a block with padding, also for an empty plaintext.
    if (mInput.GetLength() != cBlock) Fail(GMessageID::cUnexpectedEndOfData);
    unsigned char block[cBlock];
    ChainedEnDeCrypt(block, 1);
    const unsigned char pad = block[cBlock - 1];
    bool valid = pad >= 1 && pad <= cBlock;
    if (valid) {
        unsigned char differ = 0;
        for (int32_t i = cBlock - pad; i < cBlock; ++i) differ |= static_cast<unsigned char>(block[i] ^ pad);
        valid = differ == 0;
    }
    if (!valid) {
        GCryptLibrary::Wipe(block, sizeof block);
        Fail(GMessageID::cInvalidDataToDecode);
    }
    out.AppendByteArray(block, cBlock - pad);
    GCryptLibrary::Wipe(block, sizeof block);
    mFinished = true;
}

void GAESEnDeCrypt::Fail(int32_t messageID)
{
    mError = messageID;
    mPending.Clear();
    throw GSimpleException(messageID);
}

int32_t GAESEnDeCrypt::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (count <= 0) return -1;
    // A filter that found bad data keeps saying so; it never goes on as if the data had ended.
    if (mError != 0) throw GSimpleException(mError);
    try {
        buffer = mPending;
        mPending.Clear();
        while (buffer.GetLength() < count && !mFinished) {
            const int32_t need = count - buffer.GetLength();
            const int64_t whole = (int64_t(need) + cBlock - 1) / cBlock * cBlock;
            const int32_t step = static_cast<int32_t>(std::min<int64_t>(whole, cMostInputPerStep));
            // One block more than the step, so that the last block is known before it is run.
            FillInput(step + cBlock);
            const int32_t available = mInput.GetLength();
            int32_t blocks;
            if (!mEndSeen) {
                blocks = mDirection == cDecrypt ? (available - 1) / cBlock : available / cBlock;
            } else if (mDirection == cDecrypt) {
                if (available % cBlock != 0) Fail(GMessageID::cUnexpectedEndOfData);
                blocks = std::max(available / cBlock - 1, 0);
            } else {
                blocks = available / cBlock;
            }
            blocks = std::min(blocks, step / cBlock);
            if (blocks > 0) {
                const int32_t old = buffer.GetLength();
                ChainedEnDeCrypt(GrowTo(buffer, old + blocks * cBlock) + old, blocks);
            }
            const int32_t left = mInput.GetLength();
            if (mEndSeen && (mDirection == cDecrypt ? left <= cBlock : left < cBlock)) FinishData(buffer);
        }
    } catch (...) {
        // Bytes made before bad data was found are not given out either.
        if (mError != 0 && !buffer.IsEmpty())
            GCryptLibrary::Wipe(buffer.GetWritePtr(), static_cast<size_t>(buffer.GetLength()));
        buffer.Clear();
        throw;
    }
    if (buffer.GetLength() > count) {
        buffer.GetSubBuffer(mPending, count, buffer.GetLength() - count);
        buffer.SetLength(count);
    }
    return buffer.GetLength() > 0 ? buffer.GetLength() : -1;
}

void GAESEnDeCrypt::Reset()
{
    mSource->Reset();
    ResetChaining();
}
