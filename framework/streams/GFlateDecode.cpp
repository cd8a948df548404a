#include "GFlateDecode.h"

#include "GException.h"
#include "GMessageIDs.h"
#include "GZLibOutput.h"

#include <zlib.h>

namespace {

const int32_t cChunk = 102400;

} // namespace

GFlateDecode::GFlateDecode(GInStream& source) : mSource(&source), mOwner(false), mZ(new z_stream_s()) {}

GFlateDecode::GFlateDecode(GInStream* source) : mSource(source), mOwner(true), mZ(new z_stream_s()) {}

GFlateDecode::~GFlateDecode()
{
    End();
    delete mZ;
    if (mOwner) delete mSource;
}

GInStream* GFlateDecode::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (!source) return nullptr;
    source->Reset();
    auto* clone = new GFlateDecode(source);
    try {
        GBuffer dropped;
        int32_t left = mPosition;
        while (left > 0) {
            const int32_t got = clone->Read(dropped, left < cChunk ? left : cChunk);
            if (got <= 0) break;
            left -= got;
        }
    } catch (...) {
        delete clone;
        throw;
    }
    clone->mPosition = mPosition;
    return clone;
}

bool GFlateDecode::FillInput()
{
    const int32_t got = mSource->Read(mInput, cChunk);
    if (got <= 0) {
        mInput.Clear();
        return false;
    }
    mZ->next_in = mInput.GetWritePtr();
    mZ->avail_in = static_cast<uInt>(mInput.GetLength());
    return true;
}

void GFlateDecode::End()
{
    if (mState == cInflating) inflateEnd(mZ);
    mState = cEnded;
}

int32_t GFlateDecode::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (count <= 0) return -1;
    if (mState == cNotStarted) {
        if (!FillInput()) {
            mState = cEnded;
            return -1;
        }
        z_stream_s fresh = {};
        fresh.next_in = mZ->next_in;
        fresh.avail_in = mZ->avail_in;
        *mZ = fresh;
        if (inflateInit(mZ) != Z_OK) throw GSimpleException(GMessageID::cZLibProblem);
        mState = cInflating;
    }
    if (mState == cEnded) return -1;
    GZLibOutput output(buffer, count, *mZ);
    while (mState != cEnded && output.MakeRoom()) {
        const int result = inflate(mZ, Z_SYNC_FLUSH);
        if (result == Z_STREAM_END) {
            End();
        } else if (result == Z_OK || result == Z_BUF_ERROR) {
            // Z_BUF_ERROR with input left would mean zlib cannot go on: nothing else changes.
            if (result == Z_BUF_ERROR && mZ->avail_in > 0) {
                buffer.Clear();
                throw GSimpleException(GMessageID::cZLibProblem);
            }
            if (mZ->avail_in == 0 && mZ->avail_out > 0 && !FillInput()) {
                // The source ended inside the zlib data.
                buffer.Clear();
                throw GSimpleException(GMessageID::cUnexpectedEndOfData);
            }
        } else {
            buffer.Clear();
            throw GSimpleException(GMessageID::cZLibProblem);
        }
    }
    const int32_t produced = output.Finish();
    mPosition += produced;
    return produced > 0 ? produced : -1;
}

void GFlateDecode::Reset()
{
    End();
    mState = cNotStarted;
    mInput.Clear();
    mSource->Reset();
    mPosition = 0;
}
