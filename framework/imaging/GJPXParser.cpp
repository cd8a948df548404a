// framework/imaging/GJPXParser.cpp
#include "GJPXParser.h"

#include "GMemoryInStream.h"

#include <algorithm>
#include <memory>

namespace {

// Reads a JP2 file box by box into a GJPXImageInfo and lifts the code stream into a memory stream
// for the caller. The constructor runs the whole parse: the signature box must come first, then
// each top-level box goes through ParseBox, and jp2h hands on its sub-boxes in the same way. The
// parse functions take fields from the reader one after another, so their calls must keep the
// order of the format. A false result stops the walk but keeps what was gathered. Box types are
// compared as big-endian numbers, "jp2h" being 0x6A703268.
constexpr uint32_t Type(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
           uint32_t(uint8_t(name[3]));
}

const uint32_t cSignatureType = Type("jP  ");
const uint32_t cSignature = 0x0D0A870Au;
const uint32_t cFileType = Type("ftyp");
const uint32_t cRequirements = Type("rreq");
const uint32_t cJP2Header = Type("jp2h");
const uint32_t cCodestream = Type("jp2c");
const uint32_t cImageHeader = Type("ihdr");
const uint32_t cBitsPerComponent = Type("bpcc");
const uint32_t cColourSpec = Type("colr");
const uint32_t cPalette = Type("pclr");
const uint32_t cCompMapping = Type("cmap");
const uint32_t cChannelDef = Type("cdef");
const uint32_t cResolution = Type("res ");
const uint32_t cBrandJP2 = Type("jp2 ");
const uint32_t cBrandJPXBaseline = Type("jpxb");
const uint8_t cWaveletCompression = 7;
const uint16_t cMostPaletteEntries = 256;

} // namespace

GJPXParser::GJPXParser(GInStream& source, GSmartPtr<GInStream>& codestream)
    : GJPXBoxReader(source), mInfo(new GJPXImageInfo())
{
    Init();
    codestream = mCodestream;
}

void GJPXParser::Init()
{
    // Only the signature decides mValid here; a box that fails later ends the loop without
    // clearing it.
    mValid = ParseSignatureBox();
    if (!mValid) return;
    for (uint32_t type = ReadBox(); type != 0; type = ReadBox())
        if (!ParseBox(type)) break;
    GTable<GJPXImageInfo::ColourSpaceInfo>& colours = *mInfo->mColourSpecifications;
    // Higher precedence comes first, then lower approximation, and equal records keep their file
    // order: precedences 0, 2, 0 become 2, 0, 0. This runs after an early stop too, since
    // GetColourSpaceType looks at the first record only.
    std::stable_sort(colours.begin(), colours.end(),
                     [](const GJPXImageInfo::ColourSpaceInfo& a, const GJPXImageInfo::ColourSpaceInfo& b) {
                         if (a.mPrecedence != b.mPrecedence) return a.mPrecedence > b.mPrecedence;
                         return a.mApproximation < b.mApproximation;
                     });
}

bool GJPXParser::ParseSignatureBox()
{
    // The type is checked before the length is believed: a file of another kind is not a JP2
    // file, whatever its first four bytes would claim as a length.
    if (!ReadBoxHeader() || GetBoxType() != cSignatureType) return false;
    ReadBoxContent();
    return GetBoxLength() >= 4 && GetLongValue() == cSignature;
}

bool GJPXParser::ParseBox(uint32_t type)
{
    if (type == cFileType) return ParseProfileBox();
    if (type == cJP2Header) return ParseJP2HeaderBox();
    if (type == cCodestream) return ParseContCodestreamBox();
    // The reader requirements and every other box are passed over.
    return true;
}

// A primary brand of "jp2 " settles it; otherwise the compatibility list must name "jp2 " or
// "jpxb". False ends Init's loop, so none of the boxes that follow are parsed.
bool GJPXParser::ParseProfileBox()
{
    if (GetLongValue() == cBrandJP2) return true;
    GetLongValue();  // MinV
    for (uint32_t left = (GetBoxLength() - 8) / 4; left > 0; --left) {
        const uint32_t brand = GetLongValue();
        if (brand == cBrandJPXBaseline || brand == cBrandJP2) return true;
    }
    return false;
}

bool GJPXParser::ParseJP2HeaderBox()
{
    for (uint32_t type = NextSubBox(); type != 0; type = NextSubBox()) {
        bool parsed = true;
        if (type == cImageHeader)
            parsed = ParseImageHeaderBox();
        else if (type == cColourSpec)
            parsed = ParseColourSpecBox();
        else if (type == cPalette)
            parsed = ParsePaletteBox();
        else if (type == cCompMapping)
            parsed = ParseCompMappingBox();
        else if (type == cChannelDef)
            parsed = ParseChannelDefBox();
        else if (type == cResolution)
            parsed = ParseResolutionBox();
        else if (type == cBitsPerComponent)
            parsed = false;  // components of different depths are not supported
        // Labels and unknown sub-boxes are passed over.
        if (!parsed) return false;
    }
    return true;
}

bool GJPXParser::ParseImageHeaderBox()
{
    // Height, width, component count and four single bytes make 4 + 4 + 2 + 4 = 14.
    if (GetBoxLength() != 14) return false;
    GJPXImageInfo& info = *mInfo;
    info.mHeight = GetLongValue();
    info.mWidth = GetLongValue();
    info.mComponents = GetWordValue();
    // BPC holds the depth less one, bit 7 marking signed samples; 0xFF marks varying depths.
    const uint8_t bits = static_cast<uint8_t>(GetByteValue() + 1);
    // 7 gives 8, and 0x87, for signed samples, gives 0x88 and then 8 as well, so the sign is
    // dropped. 0xFF has wrapped to 0.
    info.mBitsPerComponent = bits == 0 ? 0 : static_cast<uint8_t>(bits & 0x7F);
    if (GetByteValue() != cWaveletCompression) return false;
    Skip(2);  // UnkC, IPR
    return true;
}

bool GJPXParser::ParseColourSpecBox()
{
    GJPXImageInfo::ColourSpaceInfo colour;
    colour.mMethod = GetByteValue();
    colour.mPrecedence = static_cast<int8_t>(GetByteValue());
    colour.mApproximation = GetByteValue();
    if (colour.mMethod == 1)
        colour.mEnumeratedColourSpace = GetLongValue();
    else
        colour.mICCProfile = *GetBoxData(static_cast<int32_t>(GetBoxLength() - 3));
    mInfo->mColourSpecifications->Append(colour);
    return true;
}

bool GJPXParser::ParsePaletteBox()
{
    GJPXImageInfo& info = *mInfo;
    const uint16_t entries = GetWordValue();
    if (entries > cMostPaletteEntries) return false;
    const uint8_t columns = GetByteValue();
    for (uint8_t column = 0; column < columns; ++column) {
        const uint8_t depth = GetByteValue();
        if (depth >= 0x80 && depth != 0xFF) return false;  // signed entries
        // Relies on the image header having come first, since that sets the depth compared here.
        // The cast wraps 0xFF to 0, so that value matches only where the image's own depth is 0.
        if (static_cast<uint8_t>(depth + 1) != info.mBitsPerComponent) return false;
    }
    info.mPaletteEntries = entries;
    info.mPaletteColumns = columns;
    // What is left after NE (2 bytes), NPC (1) and a depth byte per column: 774 bytes with 3
    // columns leave 768, enough for 256 entries of 3 bytes. In signed 64-bit arithmetic a box that
    // is too short comes out negative, not huge.
    const int64_t size = int64_t(GetBoxLength()) - columns - 3;
    if (size < 0) return false;
    info.mPaletteData = GetBoxData(static_cast<int32_t>(size));
    return info.mPaletteData->GetLength() == size;
}

bool GJPXParser::ParseCompMappingBox()
{
    for (uint32_t left = GetBoxLength() / 4; left > 0; --left) {
        const uint32_t component = GetWordValue();
        const uint32_t type = GetByteValue();
        const uint32_t column = GetByteValue();
        // Component 0, type 1 and column 2 pack into 0x02010000. The parts are held as uint32_t
        // because a byte would be promoted to int, and a column of 128 or more would then shift
        // into the sign bit.
        mInfo->mComponentMapping.Append(component | type << 16 | column << 24);
    }
    return true;
}

bool GJPXParser::ParseChannelDefBox()
{
    for (uint16_t left = GetWordValue(); left > 0; --left) {
        GJPXImageInfo::ChannelDefinition channel;
        channel.mChannel = GetWordValue();
        channel.mType = GetWordValue();
        channel.mAssociation = GetWordValue();
        mInfo->mChannelDefinitions.Append(channel);
    }
    return true;
}

bool GJPXParser::ParseResolutionBox()
{
    mInfo->mResolutionData = GetBoxData(static_cast<int32_t>(GetBoxLength()));
    return true;
}

bool GJPXParser::ParseContCodestreamBox()
{
    std::unique_ptr<GBuffer> content(new GBuffer());
    TakeBoxData(*content);
    mCodestream = new GMemoryInStream(content.get());
    // Released only after the stream is built: until then the unique_ptr frees the buffer if
    // construction throws.
    content.release();
    return true;
}
