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
    /// Wipes the key and the round keys.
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
    void ResetChaining();
    /// Reads from the source until the unprocessed input holds `size` bytes or the source ends.
    void FillInput(int32_t size);
    /// Runs `blocks` blocks of the unprocessed input to `out` and drops them from the input.
    void ChainedEnDeCrypt(unsigned char* out, int32_t blocks);
    /// The end of the data: encrypting, pads and encrypts the rest; decrypting, checks and drops
    /// the padding of the last block. Appends the result to `out`.
    void FinishData(GBuffer& out);
    /// Bad data: remembered, so that later Reads throw too.
    [[noreturn]] void Fail(int32_t messageID);

    GInStream* mSource;
    bool mOwner;
    /// Source bytes read and not yet run through the cipher.
    GBuffer mInput;
    /// Output made and not yet given out: at most a block, or the vector first in CBC encryption.
    GBuffer mPending;
    bool mEndSeen = false;
    bool mFinished = false;
    bool mAnyBlock = false;
    /// The message ID of the bad data found, thrown again by every Read until Reset.
    int32_t mError = 0;
    GBuffer mKey;
    unsigned long mRoundKeys[60] = {};
    int mRounds = 0;
    AESDirection mDirection;
    AESMode mMode;
    GBuffer mGivenInitVector;
    GBuffer mInitVector;
    unsigned char mChain[16] = {};
};

#endif // FRAMEWORK_STREAMS_GAESENDECRYPT_H
