// libFuzzer target of the JP2 box parser: any file parses or is refused with 2453 (or, for a
// box too large to hold, the out-of-memory exception), never reading or holding more than the
// file has. A file that parses comes out the same after its description is written back as a
// header by GJPXHeaderWriter and parsed again.
#include "GException.h"
#include "GJPXHeaderWriter.h"
#include "GJPXParser.h"
#include "GMemoryInStream.h"
#include "GMemoryOutStream.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Aborts rather than asserts, so a broken rule ends the run as a crash in builds with NDEBUG too.
void Check(bool condition)
{
    if (!condition) std::abort();
}

// Compares entry by entry in table order, so the same colour specifications in another order count
// as different.
bool SameColours(const GJPXImageInfo& a, const GJPXImageInfo& b)
{
    const GTable<GJPXImageInfo::ColourSpaceInfo>& x = *a.mColourSpecifications;
    const GTable<GJPXImageInfo::ColourSpaceInfo>& y = *b.mColourSpecifications;
    if (x.GetCount() != y.GetCount()) return false;
    for (int32_t i = 0; i < x.GetCount(); ++i) {
        if (x[i].mMethod != y[i].mMethod || x[i].mPrecedence != y[i].mPrecedence ||
            x[i].mApproximation != y[i].mApproximation || x[i].mEnumeratedColourSpace != y[i].mEnumeratedColourSpace ||
            x[i].mICCProfile != y[i].mICCProfile)
            return false;
    }
    return true;
}

bool SameDescription(const GJPXImageInfo& a, const GJPXImageInfo& b)
{
    if (a.mWidth != b.mWidth || a.mHeight != b.mHeight || a.mComponents != b.mComponents ||
        a.mBitsPerComponent != b.mBitsPerComponent || a.mPaletteEntries != b.mPaletteEntries || !SameColours(a, b))
        return false;
    // The entry counts are already known to be equal here, so testing one side is enough. Without
    // a palette, neither the columns nor the data pointers are looked at.
    if (a.mPaletteEntries > 0 &&
        (a.mPaletteColumns != b.mPaletteColumns || *a.mPaletteData != *b.mPaletteData))
        return false;
    // Equal counts must be settled first, because the loops below index both tables by the count
    // of a.
    if (a.mComponentMapping.GetCount() != b.mComponentMapping.GetCount() ||
        a.mChannelDefinitions.GetCount() != b.mChannelDefinitions.GetCount())
        return false;
    for (int32_t i = 0; i < a.mComponentMapping.GetCount(); ++i)
        if (a.mComponentMapping[i] != b.mComponentMapping[i]) return false;
    for (int32_t i = 0; i < a.mChannelDefinitions.GetCount(); ++i) {
        const GJPXImageInfo::ChannelDefinition &x = a.mChannelDefinitions[i], &y = b.mChannelDefinitions[i];
        if (x.mChannel != y.mChannel || x.mType != y.mType || x.mAssociation != y.mAssociation) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const GBuffer file(data, static_cast<int32_t>(size));
    GMemoryInStream source(file);
    // Both outlive the parser, which is destroyed at the end of the try block, while the checks
    // below still use them.
    GSmartPtr<GInStream> codestream;
    GSmartPtr<GJPXImageInfo> info;
    try {
        GJPXParser parser(source, codestream);
        if (!parser.IsValid()) return 0;
        info = parser.GetImageInfo();
    } catch (const GMemoryException&) {
        // Handlers are tried in order, so this one stands before the general one: running out of
        // memory is accepted without comparing its ID with 2453.
        return 0;
    } catch (const GException& e) {
        Check(e.GetExceptionID() == 2453);
        return 0;
    }
    // Drains the code stream in pieces of at most 4096 bytes until a read gives nothing more;
    // together they may not exceed the input.
    if (codestream.Get()) {
        GBuffer all, piece;
        while (codestream->Read(piece, 4096) > 0) all += piece;
        Check(static_cast<size_t>(all.GetLength()) <= size);
    }
    const GTable<GJPXImageInfo::ColourSpaceInfo>& colours = *info->mColourSpecifications;
    // Neighbours must go from higher to lower precedence, and within equal precedence from lower
    // to higher approximation. Precedence and approximation pairs (2,1), (1,0), (1,3) pass; (1,3)
    // before (1,0) aborts.
    for (int32_t i = 1; i < colours.GetCount(); ++i) {
        Check(colours[i - 1].mPrecedence > colours[i].mPrecedence ||
              (colours[i - 1].mPrecedence == colours[i].mPrecedence &&
               colours[i - 1].mApproximation <= colours[i].mApproximation));
    }
    Check(info->mPaletteEntries <= 256);

    GBuffer header;
    GMemoryOutStream out(header);
    GJPXHeaderWriter::WriteJP2Header(*info, out);
    GMemoryInStream again(header);
    GSmartPtr<GInStream> emptyCodestream;
    // This parse stands outside the try block, so an exception here escapes and fails the run: a
    // header written from an accepted description may not be refused.
    GJPXParser reparsed(again, emptyCodestream);
    // Nothing was appended after the header, yet the parser must still hand over a stream object.
    Check(reparsed.IsValid() && emptyCodestream.Get());
    Check(SameDescription(*info, *reparsed.GetImageInfo()));
    return 0;
}
