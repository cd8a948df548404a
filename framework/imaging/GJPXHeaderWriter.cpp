// framework/imaging/GJPXHeaderWriter.cpp
#include "GJPXHeaderWriter.h"

#include <initializer_list>

namespace {

// Builds the boxes that precede a JPEG 2000 code stream, each top-level box in its own buffer and
// then written out in file order. GBoxBytes does the byte work: Begin leaves a zero length and
// returns where the box starts, and End measures from there and patches the length in. Boxes nest
// by calling Begin again before the outer End, which is how the sub-boxes of jp2h share one
// buffer. The last header has no End, so the caller's code stream must follow it at once.
const uint8_t cEnumerated = 1;
const uint8_t cVendor = 4;
const uint32_t cCIELab = 14;
const uint32_t cD50 = 0x00443530u;

/// Big-endian values appended to a buffer.
class GBoxBytes
{
public:
    // Only the low 8 bits are kept, which Word and Long rely on: Word(0x1234) passes 0x12 and then
    // 0x1234, and the buffer gets 12 34.
    void Byte(uint32_t v) { mBytes += static_cast<unsigned char>(v); }
    void Word(uint32_t v)
    {
        Byte(v >> 8);
        Byte(v);
    }
    void Long(uint32_t v)
    {
        Word(v >> 16);
        Word(v);
    }
    // Copies exactly four characters and no terminator, so a shorter type must be padded with
    // spaces, as "jp2 " is.
    void Type(const char* name) { mBytes.AppendByteArray(reinterpret_cast<const unsigned char*>(name), 4); }
    /// Starts a box whose length is filled in by End.
    int32_t Begin(const char* type)
    {
        const int32_t start = mBytes.GetLength();
        Long(0);
        Type(type);
        return start;
    }
    void End(int32_t start)
    {
        // The length covers the 8 bytes of length and type as well: an ihdr box with 14 bytes of
        // content gets 22. An outer box must be ended after its sub-boxes, since the count runs to
        // the buffer's current end.
        const uint32_t length = static_cast<uint32_t>(mBytes.GetLength() - start);
        mBytes[start] = static_cast<unsigned char>(length >> 24);
        mBytes[start + 1] = static_cast<unsigned char>(length >> 16);
        mBytes[start + 2] = static_cast<unsigned char>(length >> 8);
        mBytes[start + 3] = static_cast<unsigned char>(length);
    }
    GBuffer& Bytes() { return mBytes; }

private:
    GBuffer mBytes;
};

void WriteColourSpec(GBoxBytes& box, const GJPXImageInfo::ColourSpaceInfo& colour, uint32_t bits)
{
    const int32_t start = box.Begin("colr");
    box.Byte(colour.mMethod);
    box.Byte(static_cast<uint8_t>(colour.mPrecedence));
    box.Byte(colour.mApproximation);
    if (colour.mMethod == cEnumerated) {
        box.Long(colour.mEnumeratedColourSpace);
        if (colour.mEnumeratedColourSpace == cCIELab && bits < 3) {
            // The Lab ranges and offsets, and the illuminant D50.
            for (uint32_t v : {100u, 0u, 170u, 1u, 200u, 1u, cD50}) box.Long(v);
        }
    } else {
        box.Bytes() += colour.mICCProfile;
    }
    box.End(start);
}

void WriteDefaultColourSpec(GBoxBytes& box, uint32_t components)
{
    const int32_t start = box.Begin("colr");
    // Zero stands for no matching enumerated space and selects the vendor form. Two components,
    // for example, give method 4, sixteen zero bytes and the count 2, a box of 31 bytes in all.
    const uint32_t space = components == 1 ? 17 : components == 3 ? 16 : components == 4 ? 12 : 0;
    box.Byte(space ? cEnumerated : cVendor);
    box.Byte(0);
    box.Byte(1);
    if (space) {
        box.Long(space);
    } else {
        for (int i = 0; i < 4; ++i) box.Long(0);  // no vendor identifier
        box.Long(components);
    }
    box.End(start);
}

} // namespace

void GJPXHeaderWriter::WriteJP2Header(const GJPXImageInfo& info, GOutStream& out)
{
    GBoxBytes signature;
    const int32_t signatureStart = signature.Begin("jP  ");
    signature.Long(0x0D0A870Au);
    signature.End(signatureStart);
    out.Write(signature.Bytes());

    GBoxBytes fileType;
    const int32_t fileTypeStart = fileType.Begin("ftyp");
    fileType.Type("jp2 ");
    fileType.Long(0);
    fileType.Type("jp2 ");
    fileType.Type("jpxb");
    fileType.Type("jpx ");
    fileType.End(fileTypeStart);
    out.Write(fileType.Bytes());

    GBoxBytes requirements;
    const int32_t requirementsStart = requirements.Begin("rreq");
    requirements.Byte(1);     // mask length
    requirements.Byte(0xF8);  // fully understand
    requirements.Byte(0xF8);  // decode completely
    const struct { uint32_t feature, mask; } cFeatures[] = {{1, 0x80}, {5, 0x40}, {12, 0x20}, {18, 0x10}, {44, 0x08}};
    // The count must match the table above, and each mask must fit the one-byte mask length. The
    // five masks together make up 0xF8.
    requirements.Word(5);
    for (const auto& f : cFeatures) {
        requirements.Word(f.feature);
        requirements.Byte(f.mask);
    }
    requirements.Word(0);  // no vendor features
    requirements.End(requirementsStart);
    out.Write(requirements.Bytes());

    GBoxBytes header;
    const int32_t headerStart = header.Begin("jp2h");
    const int32_t imageStart = header.Begin("ihdr");
    header.Long(info.mHeight);
    header.Long(info.mWidth);
    header.Word(info.mComponents);
    // Stored less one: 8 bits give 7. A depth of 0 wraps to 0xFF, which GJPXParser reads back as
    // 0.
    header.Byte(static_cast<uint8_t>(info.mBitsPerComponent - 1));
    header.Byte(7);  // wavelet compression
    header.Byte(0);  // colour space known
    header.Byte(0);  // no intellectual property box
    header.End(imageStart);
    if (const GTable<GJPXImageInfo::ColourSpaceInfo>* colours = info.mColourSpecifications.Get()) {
        for (const GJPXImageInfo::ColourSpaceInfo& colour : *colours)
            WriteColourSpec(header, colour, info.mBitsPerComponent);
    } else {
        WriteDefaultColourSpec(header, info.mComponents);
    }
    if (info.mPaletteEntries > 0) {
        const int32_t start = header.Begin("pclr");
        header.Word(info.mPaletteEntries);
        header.Byte(info.mPaletteColumns);
        for (uint32_t i = 0; i < info.mPaletteColumns; ++i) header.Byte(static_cast<uint8_t>(info.mBitsPerComponent - 1));
        if (info.mPaletteData.Get()) header.Bytes() += *info.mPaletteData;
        header.End(start);
    }
    if (!info.mComponentMapping.IsEmpty()) {
        const int32_t start = header.Begin("cmap");
        for (uint32_t entry : info.mComponentMapping) {
            // Undoes the packing done by GJPXParser: 0x02010000 is written as component 0, type 1,
            // column 2.
            header.Word(entry & 0xFFFF);
            header.Byte(entry >> 16 & 0xFF);
            header.Byte(entry >> 24);
        }
        header.End(start);
    }
    if (!info.mChannelDefinitions.IsEmpty()) {
        const int32_t start = header.Begin("cdef");
        // The count comes first, then 6 bytes per channel, so four channels make 26 bytes of
        // content.
        header.Word(static_cast<uint32_t>(info.mChannelDefinitions.GetCount()));
        for (const GJPXImageInfo::ChannelDefinition& channel : info.mChannelDefinitions) {
            header.Word(channel.mChannel);
            header.Word(channel.mType);
            header.Word(channel.mAssociation);
        }
        header.End(start);
    }
    header.End(headerStart);
    out.Write(header.Bytes());

    GBoxBytes codestream;
    codestream.Long(0);  // runs to the end of the file
    codestream.Type("jp2c");
    out.Write(codestream.Bytes());
}
