/*
 * Runs a source's bytes through an RC4 keystream that advances by one byte for each byte
 * delivered. PrepareKey sets the keystream to its start, both at construction and in Reset, and
 * Read moves it on. The cipher state and mPosition have to advance together, because CreateClone
 * relies on mPosition to bring a fresh cipher to the same place.
 */
#include "GRC4EnDeCrypt.h"

#include "GCryptLibrary.h"
#include "GException.h"
#include "GMessageIDs.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const int32_t cShortestLibraryKey = 5;

gcry_cipher_hd_t Handle(void* cipher)
{
    return static_cast<gcry_cipher_hd_t>(cipher);
}

} // namespace

GRC4EnDeCrypt::GRC4EnDeCrypt(GInStream& source, const GBuffer& key) : mSource(&source), mOwner(false), mKey(key)
{
    PrepareKey();
}

GRC4EnDeCrypt::GRC4EnDeCrypt(GInStream* source, const GBuffer& key) : mSource(source), mOwner(true), mKey(key)
{
    // A throw from PrepareKey leaves the constructor without the destructor running, so this guard
    // deletes the source in that case; release hands it back to mSource on success.
    std::unique_ptr<GInStream> adopted(source);
    PrepareKey();
    adopted.release();
}

GRC4EnDeCrypt::~GRC4EnDeCrypt()
{
    if (mOwner) delete mSource;
    gcry_cipher_close(Handle(mCipher));
    if (!mKey.IsEmpty()) std::memset(mKey.GetWritePtr(), 0, static_cast<size_t>(mKey.GetLength()));
}

void GRC4EnDeCrypt::PrepareKey()
{
    if (mKey.IsEmpty()) throw GSimpleException(GMessageID::cInvalidDataToEncode);
    GCryptLibrary::Initialize();
    // The handle is opened once and kept; a later Reset only sets the key again, which restarts
    // the keystream.
    if (mCipher == nullptr) {
        gcry_cipher_hd_t handle = nullptr;
        if (gcry_cipher_open(&handle, GCRY_CIPHER_ARCFOUR, GCRY_CIPHER_MODE_STREAM, 0) != 0)
            throw GSimpleException(GMessageID::cInvalidDataToEncode);
        mCipher = handle;
    }
    // The library takes keys of 5 bytes or more. The key schedule uses key byte i modulo the
    // length, so a shorter key repeated a whole number of times gives the same keystream.
    const int32_t length = mKey.GetLength();
    // Rounds up: a length of 3 gives 2 repeats (6 bytes), 1 gives 5, and 5 or more gives 1, which
    // uses the key as it is. The longest expansion is 8 bytes, from a 4-byte key, so it fits the
    // array.
    const int32_t repeats = (cShortestLibraryKey + length - 1) / length;
    unsigned char expanded[cShortestLibraryKey * 2];
    const unsigned char* key = mKey.GetPtr();
    size_t keyLength = static_cast<size_t>(length);
    if (repeats > 1) {
        for (int32_t i = 0; i < repeats * length; ++i) expanded[i] = key[i % length];
        key = expanded;
        keyLength = static_cast<size_t>(repeats * length);
    }
    const gcry_error_t failed = gcry_cipher_setkey(Handle(mCipher), key, keyLength);
    // Overwrites the key copy before the result is checked, so the throwing path does it too.
    std::memset(expanded, 0, sizeof expanded);
    if (failed != 0) throw GSimpleException(GMessageID::cInvalidDataToEncode);
    mPosition = 0;
}

GInStream* GRC4EnDeCrypt::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (source == nullptr) return nullptr;
    std::unique_ptr<GRC4EnDeCrypt> clone(new GRC4EnDeCrypt(source, mKey));
    unsigned char discard[4096];
    // The clone's keystream starts at 0, so it is run forward in pieces and the output dropped: a
    // position of 10000 takes 4096, 4096 and 1808 bytes.
    for (__int64 left = mPosition; left > 0;) {
        const size_t n = static_cast<size_t>(std::min<__int64>(left, sizeof discard));
        gcry_cipher_encrypt(Handle(clone->mCipher), discard, n, nullptr, 0);
        left -= static_cast<__int64>(n);
    }
    clone->mPosition = mPosition;
    return clone.release();
}

int32_t GRC4EnDeCrypt::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    const unsigned char* lent = nullptr;
    const int32_t got = mSource->ReadInPlace(lent, count, buffer);
    if (got > 0 && lent != buffer.GetRawData()) {
        // A source's own bytes are enciphered straight into the buffer, not copied there first.
        buffer.SetLength(got);
        gcry_cipher_encrypt(Handle(mCipher), buffer.GetWritePtr(), static_cast<size_t>(got), lent,
                            static_cast<size_t>(got));
        mPosition += got;
    } else if (buffer.GetLength() > 0) {
        // Here the bytes already lie in the buffer; a null input of length 0 tells the library to
        // encipher in place.
        gcry_cipher_encrypt(Handle(mCipher), buffer.GetWritePtr(), static_cast<size_t>(buffer.GetLength()), nullptr,
                            0);
        mPosition += buffer.GetLength();
    }
    return got;
}

void GRC4EnDeCrypt::Reset()
{
    mSource->Reset();
    PrepareKey();
}
