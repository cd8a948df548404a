// framework/streams/GRC4EnDeCrypt.h - an input filter through the RC4 stream cipher.
#ifndef FRAMEWORK_STREAMS_GRC4ENDECRYPT_H
#define FRAMEWORK_STREAMS_GRC4ENDECRYPT_H

#include "GBuffer.h"
#include "GInStream.h"

#include <cstdint>

/// XORs the source's bytes with the RC4 keystream of a key; the same filter encrypts and
/// decrypts. RC4 is broken as a cipher (its keystream is biased), so this serves formats that
/// prescribe it, not new secrets.
class GRC4EnDeCrypt : public GInStream
{
public:
    /// Borrows the source. Throws GSimpleException 2462 for an empty key.
    GRC4EnDeCrypt(GInStream& source, const GBuffer& key);
    /// Adopts the source, also when the key is refused.
    GRC4EnDeCrypt(GInStream* source, const GBuffer& key);
    ~GRC4EnDeCrypt() override;
    GRC4EnDeCrypt(const GRC4EnDeCrypt&) = delete;
    GRC4EnDeCrypt& operator=(const GRC4EnDeCrypt&) = delete;

    /// Owns a clone of the source and goes on from this filter's place in the keystream; null
    /// when the source cannot be cloned.
    GInStream* CreateClone() const override;
    /// The source's result unchanged; the bytes that came are run through the keystream.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Resets the source and starts the keystream again.
    void Reset() override;

private:
    void PrepareKey();

    GInStream* mSource;
    bool mOwner;
    /// The library's cipher handle (gcry_cipher_hd_t).
    void* mCipher = nullptr;
    GBuffer mKey;
    /// Keystream bytes used since PrepareKey: the library cannot copy a cipher state, so a clone
    /// runs a fresh one as far.
    __int64 mPosition = 0;
};

#endif // FRAMEWORK_STREAMS_GRC4ENDECRYPT_H
