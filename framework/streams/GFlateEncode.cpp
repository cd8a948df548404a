/*
 * Compresses on demand: Read has deflate write into the caller's buffer and takes another chunk of
 * the source whenever zlib has used up the last. The state runs from cMoreInput through cLastInput
 * to cFinished, and in cFinished no zlib state is held. Construction and Reset share
 * CommonConstructor, which reads the source at once, so the source must be ready by then.
 */
#include "GFlateEncode.h"

#include "GException.h"
#include "GMessageIDs.h"
#include "GZLibOutput.h"

#include <zlib.h>

namespace {

const int32_t cChunk = 102400;
const int32_t cCloneStep = 4096;

} // namespace

GFlateEncode::GFlateEncode(GInStream& source, int32_t level) : mSource(&source), mOwner(false)
{
    CommonConstructor(level);
}

GFlateEncode::GFlateEncode(GInStream* source, int32_t level) : mSource(source), mOwner(true)
{
    try {
        CommonConstructor(level);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the adopted source is deleted
        // here.
        delete mSource;
        throw;
    }
}

GFlateEncode::~GFlateEncode()
{
    Release();
    if (mOwner) delete mSource;
}

void GFlateEncode::CommonConstructor(int32_t level)
{
    mLevel = level < 0 ? 0 : (level > 9 ? 9 : level);
    mPosition = 0;
    const int32_t got = mSource->Read(mInput, cChunk);
    if (got <= 0) {
        mInput.Clear();
        mState = cFinished;
        return;
    }
    mState = got < cChunk ? cLastInput : cMoreInput;
    mZ = new z_stream_s();
    mZ->next_in = mInput.GetWritePtr();
    mZ->avail_in = static_cast<uInt>(mInput.GetLength());
    if (deflateInit(mZ, mLevel) != Z_OK) {
        delete mZ;
        mZ = nullptr;
        // After a failed Reset the object stays in this state, with mZ null, and Read returns -1.
        mState = cFinished;
        throw GSimpleException(GMessageID::cZLibProblem);
    }
}

void GFlateEncode::FillInput()
{
    // Called only when avail_in is 0, because next_in points into mInput and this read replaces
    // those bytes.
    const int32_t got = mSource->Read(mInput, cChunk);
    if (got <= 0) mInput.Clear();
    // A source of exactly 102400 bytes starts in cMoreInput; the next read brings nothing, and
    // zlib is finished with empty input.
    if (got < cChunk) mState = cLastInput;
    mZ->next_in = mInput.GetLength() > 0 ? mInput.GetWritePtr() : nullptr;
    mZ->avail_in = static_cast<uInt>(mInput.GetLength());
}

void GFlateEncode::Release()
{
    if (!mZ) return;
    deflateEnd(mZ);
    delete mZ;
    mZ = nullptr;
}

GInStream* GFlateEncode::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (!source) return nullptr;
    source->Reset();
    auto* clone = new GFlateEncode(source, mLevel);
    try {
        GBuffer dropped;
        // The clone has to deflate again up to this point: a position of 10000 is replayed as
        // reads of 4096, 4096 and 1808 bytes.
        int32_t left = mPosition;
        while (left > 0) {
            const int32_t got = clone->Read(dropped, left < cCloneStep ? left : cCloneStep);
            if (got <= 0) break;
            left -= got;
        }
    } catch (...) {
        delete clone;
        throw;
    }
    return clone;
}

int32_t GFlateEncode::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    // Tested before *mZ is used below, since mZ is null once finished.
    if (mState == cFinished) return -1;
    if (count <= 0) return 0;
    GZLibOutput output(buffer, count, *mZ);
    while (mState != cFinished && output.MakeRoom()) {
        const int result = deflate(mZ, mState == cLastInput ? Z_FINISH : Z_NO_FLUSH);
        // Z_BUF_ERROR is not fatal in zlib: it only means that this call could make no progress.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            buffer.Clear();
            throw GSimpleException(GMessageID::cZLibProblem);
        }
        if (result == Z_STREAM_END) {
            mState = cFinished;
            mInput.Clear();
        } else if (mZ->avail_in == 0 && mState == cMoreInput) {
            FillInput();
        }
    }
    const int32_t produced = output.Finish();
    if (mState == cFinished) Release();
    // Counts compressed bytes handed out, not source bytes.
    mPosition += produced;
    return produced;
}

void GFlateEncode::Reset()
{
    mSource->Reset();
    // The old zlib state must go first, because CommonConstructor overwrites mZ.
    Release();
    mInput.Clear();
    CommonConstructor(mLevel);
}
