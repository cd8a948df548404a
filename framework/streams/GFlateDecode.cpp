#include "GFlateDecode.h"

#include "GAdler32.h"
#include "GException.h"
#include "GMessageIDs.h"
#include "GZLibOutput.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace {

const int32_t cChunk = 102400;
// Reads shorter than this are served from a piece inflated ahead: each call into zlib costs a
// window update and a slow decode of its output's last bytes, more than copying a short read out.
const int32_t cShortRead = 16384;
const int32_t cAheadPiece = 65536;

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
    // zlib only reads its input, so a source over memory lends its bytes in place. Once it has,
    // the rest is asked for at once: lending it allocates nothing, and zlib's calls then end only
    // where the output does.
    const unsigned char* bytes = nullptr;
    const int32_t got = mSource->ReadInPlace(bytes, mLent ? INT32_MAX : cChunk, mInput);
    if (got <= 0) {
        mInput.Clear();
        return false;
    }
    mLent = bytes != mInput.GetRawData();
    mZ->next_in = const_cast<Bytef*>(bytes);
    mZ->avail_in = static_cast<uInt>(got);
    return true;
}

void GFlateDecode::End()
{
    if (mState == cInflating) inflateEnd(mZ);
    mState = cEnded;
}

bool GFlateDecode::Start()
{
    if (!FillInput()) {
        mState = cEnded;
        return false;
    }
    z_stream_s fresh = {};
    fresh.next_in = mZ->next_in;
    fresh.avail_in = mZ->avail_in;
    *mZ = fresh;
    // zlib inflates the deflate data alone; the wrapper around it is checked here, where the
    // check value is summed faster than zlib's own loop does it.
    if (inflateInit2(mZ, -MAX_WBITS) != Z_OK) throw GSimpleException(GMessageID::cZLibProblem);
    mState = cInflating;
    mCheck = GAdler32::cStart;
    mFault = 0;
    TakeHeader();
    return true;
}

void GFlateDecode::Fail(int32_t id)
{
    mFault = id;
    throw GSimpleException(id);
}

uint32_t GFlateDecode::TakeWrapper(int32_t count)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (mZ->avail_in == 0 && !FillInput()) Fail(GMessageID::cUnexpectedEndOfData);
        value = value << 8 | *mZ->next_in++;
        --mZ->avail_in;
    }
    return value;
}

void GFlateDecode::TakeHeader()
{
    // As zlib refuses them: a header that is no multiple of 31, a method other than deflate, a
    // window beyond 32 KB, and a preset dictionary, which this filter is never given.
    const uint32_t header = TakeWrapper(2);
    const bool deflate = (header >> 8 & 0x0F) == Z_DEFLATED && (header >> 12) + 8 <= MAX_WBITS;
    if (header % 31 != 0 || !deflate || (header & 0x20) != 0) Fail(GMessageID::cZLibProblem);
}

int32_t GFlateDecode::Inflate(GBuffer& out, int32_t count, bool keepMade)
{
    GZLibOutput output(out, count, *mZ);
    try {
        while (mState != cEnded && output.MakeRoom()) {
            if (mFault != 0) throw GSimpleException(mFault);
            // A piece ahead that ended with the input starts on the next.
            if (mRefill) {
                mRefill = false;
                if (!FillInput()) throw GSimpleException(GMessageID::cUnexpectedEndOfData);
            }
            Bytef* const made = mZ->next_out;
            const int result = inflate(mZ, Z_SYNC_FLUSH);
            mCheck = GAdler32::Update(mCheck, made, static_cast<size_t>(mZ->next_out - made));
            if (result == Z_STREAM_END) {
                if (TakeWrapper(4) != mCheck) Fail(GMessageID::cZLibProblem);
                End();
            } else if (result == Z_OK || result == Z_BUF_ERROR) {
                // Z_BUF_ERROR with input left would mean zlib cannot go on: nothing else changes.
                if (result == Z_BUF_ERROR && mZ->avail_in > 0) throw GSimpleException(GMessageID::cZLibProblem);
                // Each call into zlib ends in a window update: a piece ahead ends with the input
                // rather than take a short call to fill its rest.
                if (keepMade && mZ->avail_in == 0 && mZ->avail_out > 0 && output.Made() > 0) {
                    mRefill = true;
                    break;
                }
                // The source ended inside the zlib data.
                if (mZ->avail_in == 0 && mZ->avail_out > 0 && !FillInput())
                    throw GSimpleException(GMessageID::cUnexpectedEndOfData);
            } else {
                throw GSimpleException(GMessageID::cZLibProblem);
            }
        }
    } catch (...) {
        const int32_t made = output.Finish();
        if (!keepMade || made == 0) {
            out.Clear();
            throw;
        }
        mFailure = std::current_exception();
        return made;
    }
    return output.Finish();
}

int32_t GFlateDecode::TakeAhead(GBuffer& buffer, int32_t count)
{
    const int32_t n = std::min(count, mAhead.GetLength() - mAheadAt);
    if (n <= 0) return 0;
    buffer.AppendByteArray(mAhead.GetPtr() + mAheadAt, n);
    mAheadAt += n;
    return n;
}

int32_t GFlateDecode::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (count <= 0) return -1;
    int32_t given = TakeAhead(buffer, count);
    try {
        while (given < count) {
            if (mFailure) {
                const std::exception_ptr failure = mFailure;
                mFailure = nullptr;
                std::rethrow_exception(failure);
            }
            if (mState == cNotStarted && !Start()) break;
            if (mState == cEnded) break;
            if (given == 0 && count >= cShortRead) {
                given = Inflate(buffer, count, false);
                break;
            }
            mAhead.Clear();
            mAheadAt = 0;
            Inflate(mAhead, cAheadPiece, true);
            given += TakeAhead(buffer, count - given);
        }
    } catch (...) {
        if (given == 0) throw;
        // The bytes before the failure are handed out; the next Read reports it.
        mFailure = std::current_exception();
    }
    mPosition += given;
    return given > 0 ? given : -1;
}

void GFlateDecode::Reset()
{
    End();
    mState = cNotStarted;
    mInput.Clear();
    mAhead.Clear();
    mAheadAt = 0;
    mRefill = false;
    mLent = false;
    mFailure = nullptr;
    mFault = 0;
    mSource->Reset();
    mPosition = 0;
}
