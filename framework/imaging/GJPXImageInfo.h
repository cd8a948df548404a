// framework/imaging/GJPXImageInfo.h - the description of a JPEG 2000 image.
#ifndef FRAMEWORK_IMAGING_GJPXIMAGEINFO_H
#define FRAMEWORK_IMAGING_GJPXIMAGEINFO_H

#include "GBuffer.h"
#include "GJPXEnums.h"
#include "GSmartPtr.h"
#include "GTable.h"

#include <cstdint>

/// What the boxes of a JP2 file say about its image: filled by GJPXParser, and written back into
/// a JP2 header by GJPXHeaderWriter. Copies share the colour specifications, the palette data and
/// the resolution data, and copy the component-mapping and channel-definition tables.
struct GJPXImageInfo
{
    /// One colour specification box.
    struct ColourSpaceInfo
    {
        /// METH: 1 enumerated, 2 restricted ICC, 3 any ICC, 4 vendor.
        uint8_t mMethod = 0;
        int8_t mPrecedence = 0;
        uint8_t mApproximation = 0;
        /// EnumCS for method 1, else 0.
        uint32_t mEnumeratedColourSpace = 0;
        /// For every method but 1: the rest of the box after METH, PREC and APPROX.
        GBuffer mICCProfile;
    };

    /// One entry of a channel definition box.
    struct ChannelDefinition
    {
        uint16_t mChannel;
        uint16_t mType;
        uint16_t mAssociation;
    };

    /// All zero, with an empty colour-specification table.
    GJPXImageInfo();
    /// An image to encode: no palette, no mapping, no channel definitions.
    GJPXImageInfo(uint16_t components, uint32_t width, uint32_t height, uint8_t bits,
                  GSmartPtr<GTable<ColourSpaceInfo>> colours);

    /// From the first colour specification only: its EnumCS for method 1 with 12, 14, 16 or 17;
    /// cICCProfile for methods 2 and 3; otherwise, or without one, cNoColourSpace.
    GJPXEnums::ColourSpace GetColourSpaceType() const;
    /// The profile of the first colour specification for methods 2 and 3, else an empty buffer.
    const GBuffer& GetICCProfileData() const;
    /// cNoColourSpace drops the table. cICCProfile and the enumerated spaces rewrite the first
    /// record (made when there is none): precedence 0, approximation 1, and method 3 with the
    /// profile or method 1 with the space. Other values leave the record as it was.
    void SetColourSpace(GJPXEnums::ColourSpace space, const GBuffer& profile);

    /// NC of the image header.
    uint16_t mComponents = 0;
    uint32_t mHeight = 0;
    uint32_t mWidth = 0;
    /// From BPC; 0 when the components' depths differ.
    uint8_t mBitsPerComponent = 0;
    /// One record per colour specification box, best first; null when the image has none.
    GSmartPtr<GTable<ColourSpaceInfo>> mColourSpecifications;
    /// NE of the palette box; 0 without a palette.
    uint16_t mPaletteEntries = 0;
    /// NPC of the palette box.
    uint8_t mPaletteColumns = 0;
    /// The palette's entries exactly as stored.
    GSmartPtr<GBuffer> mPaletteData;
    /// Per component-mapping entry: CMP in bits 0-15, MTYP in bits 16-23, PCOL in bits 24-31.
    GTable<uint32_t> mComponentMapping;
    GTable<ChannelDefinition> mChannelDefinitions;
    /// The whole content of the resolution box, undecoded.
    GSmartPtr<GBuffer> mResolutionData;
};

/// Holds a GBuffer, which holds nothing that points into itself.
G_DECLARE_RELOCATABLE(GJPXImageInfo::ColourSpaceInfo);

#endif // FRAMEWORK_IMAGING_GJPXIMAGEINFO_H
