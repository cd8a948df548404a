/*
 * Wraps a libgcrypt MD4 handle that collects data through the Update overloads. Each object owns
 * its own handle: copying duplicates the library's state, and Finalize reads the digest from such
 * a duplicate.
 */
#include "GMD4Digester.h"

#include "GBuffer.h"
#include "GCryptLibrary.h"
#include "GException.h"
#include "GInStream.h"
#include "GMessageIDs.h"

#include <gcrypt.h>

#include <cstring>

namespace {

const int32_t cStreamRequest = 0x100000;

gcry_md_hd_t Handle(void* context)
{
    return static_cast<gcry_md_hd_t>(context);
}

void* Copy(void* context)
{
    gcry_md_hd_t copy = nullptr;
    if (gcry_md_copy(&copy, Handle(context)) != 0) throw GSimpleException(GMessageID::cGeneralException);
    return copy;
}

} // namespace

GMD4Digester::GMD4Digester()
{
    // The library has to be set up before the first handle is opened.
    GCryptLibrary::Initialize();
    gcry_md_hd_t handle = nullptr;
    if (gcry_md_open(&handle, GCRY_MD_MD4, 0) != 0) throw GSimpleException(GMessageID::cGeneralException);
    mContext = handle;
}

GMD4Digester::GMD4Digester(const GMD4Digester& other) : mContext(Copy(other.mContext)) {}

GMD4Digester& GMD4Digester::operator=(const GMD4Digester& other)
{
    if (this != &other) {
        // The copy is made before the old handle is closed, so a failed copy throws with this
        // digest still intact.
        void* copy = Copy(other.mContext);
        gcry_md_close(Handle(mContext));
        mContext = copy;
    }
    return *this;
}

GMD4Digester::~GMD4Digester()
{
    gcry_md_close(Handle(mContext));
}

void GMD4Digester::Update(const unsigned char* data, uint32_t length)
{
    if (length > 0) gcry_md_write(Handle(mContext), data, length);
}

void GMD4Digester::Update(const GBuffer& data)
{
    Update(data.GetPtr(), static_cast<uint32_t>(data.GetLength()));
}

void GMD4Digester::Update(GInStream& source)
{
    // One buffer serves all the requests; a Read that gives nothing, by its result or by an empty
    // chunk, ends the loop.
    GBuffer chunk;
    chunk.Allocate(cStreamRequest);
    while (source.Read(chunk, cStreamRequest) > 0 && !chunk.IsEmpty()) Update(chunk);
}

void GMD4Digester::Finalize(unsigned char digest[16]) const
{
    // Reading the digest ends the library's context; a copy keeps this one open.
    gcry_md_hd_t final = static_cast<gcry_md_hd_t>(Copy(mContext));
    std::memcpy(digest, gcry_md_read(final, GCRY_MD_MD4), 16);
    gcry_md_close(final);
}
