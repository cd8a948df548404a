/*
 * Turns text into bytes of the current encoding and hands them to the target at once. The two
 * constructors differ only in who deletes the target. Both go through SetEncoding, which fixes the
 * encoding and prepares the line-end bytes that WriteEOL sends later. Raw buffers pass through
 * unconverted.
 */
#include "GText2BinStream.h"

#include "GString.h"
#include "GStringSupport.h"
#include "GUnicodeEncoding.h"
#include "PSystem.h"

GText2BinStream::GText2BinStream(GOutStream& target, const GEncoding* encoding)
    : mTarget(&target), mOwner(false), mNeedsCR(PSystem::GetLineEndingNeedsCR()), mNeedsLF(PSystem::GetLineEndingNeedsLF())
{
    SetEncoding(encoding, true);
}

GText2BinStream::GText2BinStream(GOutStream* target, const GEncoding* encoding)
    : mTarget(target), mOwner(true), mNeedsCR(PSystem::GetLineEndingNeedsCR()), mNeedsLF(PSystem::GetLineEndingNeedsLF())
{
    SetEncoding(encoding, true);
}

GText2BinStream::~GText2BinStream()
{
    if (mOwner) delete mTarget;
}

void GText2BinStream::SetEncoding(const GEncoding* encoding, bool mark)
{
    mEncoding = encoding;
    if (mark && encoding->IsOfType(GUnicodeEncoding::GetInstance()->GetASCIIDescription())) {
        const bool bigEndian = PSystem::GetMachineByteOrder() == PSystem::cBigEndian;
        // U+FEFF in machine order: FF FE on a little-endian machine, FE FF on a big-endian one.
        const unsigned char bom[2] = {static_cast<unsigned char>(bigEndian ? 0xFE : 0xFF),
                                      static_cast<unsigned char>(bigEndian ? 0xFF : 0xFE)};
        mTarget->Write(GBuffer(bom, 2));
    }
    // Convert reads mEncoding, so the line ends must be made after its assignment and again at
    // each change of encoding.
    mCR = Convert("\r");
    mLF = Convert("\n");
}

GBuffer GText2BinStream::Convert(const char* ascii) const
{
    GBuffer out;
    GString(ascii).GetBuffer(out, mEncoding.Get());
    return out;
}

int32_t GText2BinStream::Write(const GBuffer& bytes)
{
    return mTarget->Write(bytes);
}

int32_t GText2BinStream::Write(const GString& text)
{
    GBuffer bytes;
    text.GetBuffer(bytes, mEncoding.Get());
    return mTarget->Write(bytes);
}

int32_t GText2BinStream::Write(const char* ascii)
{
    return Write(GString(ascii));
}

void GText2BinStream::WriteEOL()
{
    if (mNeedsCR) mTarget->Write(mCR);
    if (mNeedsLF) mTarget->Write(mLF);
}

void GText2BinStream::WriteQuotedString(const GString& text)
{
    // QuoteString changes its argument in place, so it gets a copy.
    GString quoted(text);
    GStringSupport::QuoteString(quoted);
    Write(quoted);
}
