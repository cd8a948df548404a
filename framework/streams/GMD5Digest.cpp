/*
 * Computes MD5 digests with libgcrypt in one go, from a buffer or a stream. Every call opens its
 * own context, adds the data and takes the 16 bytes, so nothing is shared between calls; the text
 * forms turn that binary digest into hexadecimal.
 */
#include "GMD5Digest.h"

#include "GBuffer.h"
#include "GCryptLibrary.h"
#include "GException.h"
#include "GHexSupport.h"
#include "GInStream.h"
#include "GMessageIDs.h"

#include <gcrypt.h>

namespace {

const int32_t cStreamRequest = 1024;

/// One digest from start to end; the library clears the context when it is closed.
class GMD5Context
{
public:
    GMD5Context()
    {
        GCryptLibrary::Initialize();
        if (gcry_md_open(&mHandle, GCRY_MD_MD5, 0) != 0) throw GSimpleException(GMessageID::cGeneralException);
    }
    ~GMD5Context() { gcry_md_close(mHandle); }
    // A copy would close the same handle a second time.
    GMD5Context(const GMD5Context&) = delete;
    GMD5Context& operator=(const GMD5Context&) = delete;

    void Add(const GBuffer& data) { Add(data.GetRawData(), data.GetLength()); }
    void Add(const unsigned char* bytes, int32_t count)
    {
        if (count > 0) gcry_md_write(mHandle, bytes, static_cast<size_t>(count));
    }
    // The pointer from gcry_md_read belongs to the handle, so the bytes are copied out before the
    // context goes.
    void Take(GBuffer& digest) { digest.Set(gcry_md_read(mHandle, GCRY_MD_MD5), 16); }

private:
    gcry_md_hd_t mHandle = nullptr;
};

} // namespace

void GMD5Digest::DigestToBuffer(const GBuffer& data, GBuffer& digest)
{
    GMD5Context context;
    context.Add(data);
    context.Take(digest);
}

void GMD5Digest::DigestToString(const GBuffer& data, GBuffer& text)
{
    GBuffer digest;
    DigestToBuffer(data, digest);
    // The text is cleared only after the digest is made, so data and text may be the same buffer.
    text.Clear();
    GHexSupport::SetToHexBuffer(digest, text);
}

void GMD5Digest::DigestToBuffer(GInStream& source, GBuffer& digest)
{
    GMD5Context context;
    // This must outlive the loop body, as chunk may point into it while the bytes are added.
    GBuffer spare;
    const unsigned char* chunk = nullptr;
    // A stream may end with 0 as well as with -1; a memory source lends its bytes uncopied.
    for (int32_t n; (n = source.ReadInPlace(chunk, cStreamRequest, spare)) > 0;) context.Add(chunk, n);
    context.Take(digest);
}

void GMD5Digest::DigestToString(GInStream& source, GBuffer& text)
{
    GBuffer digest;
    DigestToBuffer(source, digest);
    text.Clear();
    GHexSupport::SetToHexBuffer(digest, text);
}
