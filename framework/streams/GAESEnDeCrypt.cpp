#include "GAESEnDeCrypt.h"

#include "GCryptLibrary.h"
#include "GException.h"
#include "GMessageIDs.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const int32_t cBlock = 16;
// Source bytes asked for per step of a large Read, so that a huge count does not pull the whole
// source into memory at once.
const int32_t cMostInputPerStep = 65536;

gcry_cipher_hd_t Handle(void* cipher)
{
    return static_cast<gcry_cipher_hd_t>(cipher);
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
      mCarry(other.mCarry),
      mChunk(other.mChunk),
      mChunkAt(other.mChunkAt),
      mPending(other.mPending),
      mEndSeen(other.mEndSeen),
      mFinished(other.mFinished),
      mAnyBlock(other.mAnyBlock),
      mError(other.mError),
      mKey(other.mKey),
      mDirection(other.mDirection),
      mMode(other.mMode),
      mGivenInitVector(other.mGivenInitVector),
      mInitVector(other.mInitVector)
{
    std::memcpy(mChain, other.mChain, sizeof mChain);
    // The constructor that throws deletes nothing: the caller still holds the source.
    std::unique_ptr<GInStream> adopted(source);
    OpenCipher();
    adopted.release();
}

GAESEnDeCrypt::~GAESEnDeCrypt()
{
    if (mOwner) delete mSource;
    if (mCipher) gcry_cipher_close(Handle(mCipher));
    if (!mKey.IsEmpty()) GCryptLibrary::Wipe(mKey.GetWritePtr(), static_cast<size_t>(mKey.GetLength()));
    if (!mCarry.IsEmpty()) GCryptLibrary::Wipe(mCarry.GetWritePtr(), static_cast<size_t>(mCarry.GetLength()));
    GCryptLibrary::Wipe(mChain, sizeof mChain);
}

void GAESEnDeCrypt::Initialize(const GBuffer& key)
{
    const int32_t length = key.GetLength();
    if (length != 16 && length != 24 && length != 32) throw GSimpleException(GMessageID::cIncorrectAESKeyLength);
    mKey = key;
    ResetChaining();
}

void GAESEnDeCrypt::OpenCipher()
{
    GCryptLibrary::Initialize();
    if (mCipher) {
        gcry_cipher_close(Handle(mCipher));
        mCipher = nullptr;
    }
    const int32_t length = mKey.GetLength();
    const int algorithm = length == 16 ? GCRY_CIPHER_AES128 : length == 24 ? GCRY_CIPHER_AES192 : GCRY_CIPHER_AES256;
    gcry_cipher_hd_t handle = nullptr;
    // The library runs ECB one block at a time but CBC decryption and CFB decryption on several
    // blocks at once, so ECB decryption runs on a CBC handle and ECB encryption on a CFB one (see
    // Run).
    const int mode = mMode == cCBC || mDirection == cDecrypt ? GCRY_CIPHER_MODE_CBC : GCRY_CIPHER_MODE_CFB;
    if (gcry_cipher_open(&handle, algorithm, mode, 0) != 0)
        throw GSimpleException(GMessageID::cIncorrectAESKeyLength);
    mCipher = handle;
    if (gcry_cipher_setkey(handle, mKey.GetPtr(), static_cast<size_t>(length)) != 0 ||
        (mMode == cCBC && gcry_cipher_setiv(handle, mChain, cBlock) != 0))
        throw GSimpleException(GMessageID::cIncorrectAESKeyLength);
}

void GAESEnDeCrypt::ResetChaining()
{
    mCarry.Clear();
    mChunk.Clear();
    mChunkAt = 0;
    mPending.Clear();
    mEndSeen = false;
    mFinished = false;
    mAnyBlock = false;
    mError = 0;
    std::memset(mChain, 0, sizeof mChain);
    if (mMode == cCBC) {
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
            unsigned char vector[cBlock];
            const int32_t got = TakeInput(vector, cBlock);
            if (got > 0 && got < cBlock) throw GSimpleException(GMessageID::cInvalidDataToDecode);
            mInitVector.Set(vector, got);
        }
        if (mInitVector.GetLength() == cBlock) std::memcpy(mChain, mInitVector.GetPtr(), cBlock);
    }
    OpenCipher();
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

int32_t GAESEnDeCrypt::Available() const
{
    return mCarry.GetLength() + mChunk.GetLength() - mChunkAt;
}

void GAESEnDeCrypt::FillInput(int32_t size)
{
    while (!mEndSeen && Available() < size) {
        // A source that gives less than asked: what is left of its last piece joins the carry.
        if (mChunkAt < mChunk.GetLength())
            mCarry.AppendByteArray(mChunk.GetPtr() + mChunkAt, mChunk.GetLength() - mChunkAt);
        mChunkAt = 0;
        const int32_t got = mSource->Read(mChunk, size - mCarry.GetLength());
        if (got <= 0 || mChunk.IsEmpty()) {
            mChunk.Clear();
            mEndSeen = true;
        }
    }
}

int32_t GAESEnDeCrypt::TakeInput(unsigned char* to, int32_t bytes)
{
    const int32_t fromCarry = std::min(bytes, mCarry.GetLength());
    std::memcpy(to, mCarry.GetPtr(), static_cast<size_t>(fromCarry));
    mCarry.Remove(0, fromCarry);
    const int32_t fromChunk = std::min(bytes - fromCarry, mChunk.GetLength() - mChunkAt);
    std::memcpy(to + fromCarry, mChunk.GetPtr() + mChunkAt, static_cast<size_t>(fromChunk));
    mChunkAt += fromChunk;
    return fromCarry + fromChunk;
}

void GAESEnDeCrypt::Run(unsigned char* to, const unsigned char* from, int32_t bytes)
{
    if (bytes <= 0) return;
    const size_t length = static_cast<size_t>(bytes);
    gcry_cipher_hd_t handle = Handle(mCipher);
    gcry_error_t failed;
    static const unsigned char cZero[cBlock] = {};
    if (mDirection == cEncrypt && mMode == cCBC) {
        failed = gcry_cipher_encrypt(handle, to, length, from, length);
        std::memcpy(mChain, to + length - cBlock, cBlock);
    } else if (mDirection == cEncrypt) {
        // ECB through the CFB handle: with block 0 as the vector, CFB decryption of blocks 1 to
        // n - 1 gives E(block i - 1) XOR block i, which is XORed back, and a zero block after
        // them gives E(block n - 1). Not in place.
        failed = gcry_cipher_setiv(handle, from, cBlock);
        if (failed == 0 && length > cBlock)
            failed = gcry_cipher_decrypt(handle, to, length - cBlock, from + cBlock, length - cBlock);
        if (failed == 0) failed = gcry_cipher_decrypt(handle, to + length - cBlock, cBlock, cZero, cBlock);
        for (size_t i = 0; i + cBlock < length; i += 8) {
            uint64_t a, b;
            std::memcpy(&a, to + i, 8);
            std::memcpy(&b, from + i + cBlock, 8);
            a ^= b;
            std::memcpy(to + i, &a, 8);
        }
    } else if (mMode == cCBC) {
        // CBC decryption chains on the last cipher block, kept before `to` may overwrite it.
        std::memcpy(mChain, from + length - cBlock, cBlock);
        failed = gcry_cipher_decrypt(handle, to, length, from, length);
    } else {
        // ECB through the CBC handle: with a zero vector, block i comes out XORed with cipher
        // block i - 1, which is XORed back. Only a single block may be run in place.
        failed = gcry_cipher_setiv(handle, cZero, cBlock);
        if (failed == 0) failed = gcry_cipher_decrypt(handle, to, length, from, length);
        for (size_t i = cBlock; i < length; i += 8) {
            uint64_t a, b;
            std::memcpy(&a, to + i, 8);
            std::memcpy(&b, from + i - cBlock, 8);
            a ^= b;
            std::memcpy(to + i, &a, 8);
        }
    }
    if (failed != 0) throw GSimpleException(GMessageID::cIncorrectAESKeyLength);
    mAnyBlock = true;
}

void GAESEnDeCrypt::ChainedEnDeCrypt(unsigned char* out, int32_t blocks)
{
    int32_t bytes = blocks * cBlock;
    if (bytes > 0 && !mCarry.IsEmpty()) {
        // The carry, its last block completed from the chunk, runs on its own.
        const int32_t carried = mCarry.GetLength();
        const int32_t whole = std::min(bytes, (carried + cBlock - 1) / cBlock * cBlock);
        if (whole > carried) {
            mCarry.AppendByteArray(mChunk.GetPtr() + mChunkAt, whole - carried);
            mChunkAt += whole - carried;
        }
        Run(out, mCarry.GetPtr(), whole);
        GCryptLibrary::Wipe(mCarry.GetWritePtr(), static_cast<size_t>(whole));
        mCarry.Remove(0, whole);
        out += whole;
        bytes -= whole;
    }
    // The rest straight from the source's piece to the output.
    Run(out, mChunk.GetPtr() + mChunkAt, bytes);
    mChunkAt += bytes;
}

void GAESEnDeCrypt::FinishData(GBuffer& out)
{
    unsigned char block[cBlock];
    const int32_t rest = TakeInput(block, cBlock);
    if (mDirection == cEncrypt) {
        const unsigned char pad = static_cast<unsigned char>(cBlock - rest);
        for (int32_t i = rest; i < cBlock; ++i) block[i] = pad;
        const int32_t old = out.GetLength();
        Run(GrowTo(out, old + cBlock) + old, block, cBlock);
        GCryptLibrary::Wipe(block, sizeof block);
        mFinished = true;
        return;
    }
    // Valid data always ends in a block with padding, also for an empty plaintext.
    if (rest != cBlock || Available() != 0) Fail(GMessageID::cUnexpectedEndOfData);
    Run(block, block, cBlock);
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
            const int32_t available = Available();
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
            const int32_t left = Available();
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
