/*
 * Codes a source as literal and repeat runs followed by one end mark. Read calls EncodeRun until
 * it has enough bytes or the state is cEnded, and keeps the surplus in mPending for the next call.
 * EncodeRun looks at two bytes to choose the kind of run, then extends it until it is full, broken
 * or out of input.
 */
#include "GRunLengthEncode.h"

namespace {

const int32_t cLongestRun = 128;
const unsigned char cEndOfData = 128;

void WriteLiteral(const unsigned char* bytes, int32_t n, GBuffer& out)
{
    out += static_cast<unsigned char>(n - 1);
    out.AppendByteArray(bytes, n);
}

// Takes n from 2 to 128, giving length bytes 255 down to 129, so a repeat never yields 128, the
// end mark.
void WriteRepeat(unsigned char c, int32_t n, GBuffer& out)
{
    out += static_cast<unsigned char>(257 - n);
    out += c;
}

} // namespace

GRunLengthEncode::GRunLengthEncode(GInStream& source) : mSource(&source), mOwner(false) {}

GRunLengthEncode::GRunLengthEncode(GInStream* source) : mSource(source), mOwner(true) {}

GRunLengthEncode::GRunLengthEncode(const GRunLengthEncode& other, GInStream* source)
    : GInStream(other), mSource(source), mOwner(true), mPending(other.mPending), mState(other.mState),
      mInput(other.mInput)
{
}

GRunLengthEncode::~GRunLengthEncode()
{
    if (mOwner) delete mSource;
}

GInStream* GRunLengthEncode::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (!source) return nullptr;
    return new GRunLengthEncode(*this, source);
}

// Writes at least one run or the end mark, and leaves the state at cBetweenRuns or cEnded. After a
// run that filled up exactly at the source's end, the next call finds no byte and writes the mark
// alone.
void GRunLengthEncode::EncodeRun(GBuffer& out)
{
    unsigned char literal[cLongestRun];
    int32_t n = 0;
    unsigned char repeated = 0, c = 0, d = 0;
    if (!GetNextByte(c)) {
        mState = cEnded;
    } else if (!GetNextByte(d)) {
        literal[0] = c;
        WriteLiteral(literal, 1, out);
        mState = cEnded;
    } else if (c == d) {
        repeated = c;
        n = 2;
        mState = cRepeat;
    } else {
        literal[0] = c;
        literal[1] = d;
        n = 2;
        mState = cLiteral;
    }
    while (mState == cLiteral) {
        // Tested before the next byte is fetched, so a full run neither loses a byte nor overflows
        // the array.
        if (n == cLongestRun) {
            WriteLiteral(literal, n, out);
            mState = cBetweenRuns;
        } else if (!GetNextByte(c)) {
            WriteLiteral(literal, n, out);
            // Only a third equal byte breaks a literal; a pair stays inside it. For a b c c c, the
            // literal a b is written and the repeat starts at 3. The first two bytes of a literal
            // differ, so n is at least 3 here and the literal written is never empty.
            mState = cEnded;
        } else if (c == literal[n - 1] && c == literal[n - 2]) {
            WriteLiteral(literal, n - 2, out);
            repeated = c;
            n = 3;
            mState = cRepeat;
        } else {
            literal[n++] = c;
        }
    }
    while (mState == cRepeat) {
        if (n == cLongestRun) {
            WriteRepeat(repeated, n, out);
            mState = cBetweenRuns;
        } else if (!GetNextByte(c)) {
            WriteRepeat(repeated, n, out);
            mState = cEnded;
        } else if (c == repeated) {
            ++n;
        } else {
            // The byte that broke the repeat goes back, so that it opens the next run instead of
            // being lost.
            mInput.UnreadByte();
            WriteRepeat(repeated, n, out);
            mState = cBetweenRuns;
        }
    }
    if (mState == cEnded) out += cEndOfData;
}

int32_t GRunLengthEncode::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (count < 1) return mPending.IsEmpty() && mState == cEnded ? -1 : 0;
    buffer.Swap(mPending);
    while (buffer.GetLength() < count && mState != cEnded) EncodeRun(buffer);
    if (buffer.GetLength() > count) {
        mPending.Set(buffer.GetPtr() + count, buffer.GetLength() - count);
        buffer.SetLength(count);
    }
    return buffer.GetLength() > 0 ? buffer.GetLength() : -1;
}

void GRunLengthEncode::Reset()
{
    mPending.Clear();
    // Input taken before the reset has to go, or it would be coded ahead of the source's first
    // bytes.
    mInput.Clear();
    mState = cBetweenRuns;
    mSource->Reset();
}
