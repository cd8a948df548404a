// framework/streams/GAESEnDeCrypt.h - an input filter that encrypts or decrypts with AES.
#ifndef FRAMEWORK_STREAMS_GAESENDECRYPT_H
#define FRAMEWORK_STREAMS_GAESENDECRYPT_H

#include "GBuffer.h"
#include "GInStream.h"

#include <cstdint>

/// AES (FIPS-197) in ECB or CBC mode with a 128-, 192- or 256-bit key. Encrypted data is the
/// 16-byte initialisation vector (CBC only), then the blocks of the plaintext padded with n bytes
/// of value n (1 to 16); there is no header, length or checksum.
///
/// The filter gives secrecy, not integrity: there is no MAC, so changed data is found out only when
/// its last block's padding breaks, and whoever can feed changed data to a decrypting filter and
/// see whether it fails can learn the plaintext. Data that may have been tampered with must be
/// authenticated by other means before it is decrypted. ECB shows equal plaintext blocks as equal
/// cipher blocks; it serves only formats that prescribe it.
class GAESEnDeCrypt : public GInStream
{
public:
    GAESEnDeCrypt(const GAESEnDeCrypt&) = delete;
    GAESEnDeCrypt& operator=(const GAESEnDeCrypt&) = delete;
    enum AESDirection { cEncrypt = 0, cDecrypt = 1 };
    enum AESMode { cECB = 0, cCBC = 1 };

    /// Borrows the source. For CBC encryption an empty vector has the filter take one from the
    /// strong random source; a given one must be unpredictable and never used twice with one key.
    /// CBC decryption reads the vector from the data and ignores the given one. Throws
    /// GSimpleException 2463 for a key of any length but 16, 24 or 32 bytes, 2462 for a CBC
    /// encryption vector of any length but 0 or 16, and 2452 for data shorter than a vector.
    GAESEnDeCrypt(GInStream& source, const GBuffer& key, AESDirection direction, AESMode mode,
                  const GBuffer& initVector);
    /// Adopts the source, also when the construction throws.
    GAESEnDeCrypt(GInStream* source, const GBuffer& key, AESDirection direction, AESMode mode,
                  const GBuffer& initVector);
    /// Wipes the key; the library wipes its round keys.
    ~GAESEnDeCrypt() override;

    /// The vector in use: the given one, the generated one, or the one read from the data; empty
    /// in ECB mode and for CBC data without any.
    void GetInitVector(GBuffer& initVector) const;

    /// Owns a clone of the source and goes on where this filter stands; null when the source
    /// cannot be cloned.
    GInStream* CreateClone() const override;
    /// Up to count output bytes; -1 at the end. Decrypting, the last block's padding is checked
    /// before any of its bytes are given out: GSimpleException 2452 for padding that is not n
    /// bytes of value n (1 to 16), 2453 for data that is not a whole, non-empty number of blocks.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Resets the source and starts again: a generated vector is used again, a vector in the data
    /// is read again.
    void Reset() override;

private:
    /// For CreateClone: the state of `other` over `source`, which the clone adopts.
    GAESEnDeCrypt(const GAESEnDeCrypt& other, GInStream* source);
    void Initialize(const GBuffer& key);
    /// A library handle of the key, mode and direction; its chain starts at mChain.
    void OpenCipher();
    void ResetChaining();
    /// Source bytes read and not yet run through the cipher: the carry, then the chunk from
    /// mChunkAt on.
    int32_t Available() const;
    /// Reads from the source until `size` bytes are available or the source ends.
    void FillInput(int32_t size);
    /// Moves up to `bytes` available bytes to `to`; the number moved.
    int32_t TakeInput(unsigned char* to, int32_t bytes);
    /// Runs whole blocks through the library's cipher, keeping the chaining block.
    void Run(unsigned char* to, const unsigned char* from, int32_t bytes);
    /// Runs `blocks` available blocks through the cipher to `out`.
    void ChainedEnDeCrypt(unsigned char* out, int32_t blocks);
    /// The end of the data: encrypting, pads and encrypts the rest; decrypting, checks and drops
    /// the padding of the last block. Appends the result to `out`.
    void FinishData(GBuffer& out);
    /// Bad data: remembered, so that later Reads throw too.
    [[noreturn]] void Fail(int32_t messageID);

    GInStream* mSource;
    bool mOwner;
    /// Fewer than two blocks of input left over between source reads, completed from the next.
    GBuffer mCarry;
    /// The last source read: whole runs of blocks go from it through the cipher uncopied.
    GBuffer mChunk;
    int32_t mChunkAt = 0;
    /// Output made and not yet given out: at most a block, or the vector first in CBC encryption.
    GBuffer mPending;
    bool mEndSeen = false;
    bool mFinished = false;
    bool mAnyBlock = false;
    /// The message ID of the bad data found, thrown again by every Read until Reset.
    int32_t mError = 0;
    GBuffer mKey;
    /// The library's cipher handle (gcry_cipher_hd_t): its AES runs on the processor's AES
    /// instructions where there are any.
    void* mCipher = nullptr;
    AESDirection mDirection;
    AESMode mMode;
    GBuffer mGivenInitVector;
    GBuffer mInitVector;
    /// The chaining block after the blocks run so far (CBC), for clones and resets.
    unsigned char mChain[16] = {};
};

#endif // FRAMEWORK_STREAMS_GAESENDECRYPT_H
