// framework/imaging/GJPXImageInfo.cpp
#include "GJPXImageInfo.h"

namespace {

// Answers which colour space an image has, and changes it, through the first record of the
// colour-specification table. GJPXParser sorts that table best first, so the first record is the
// one that counts. The method byte decides how the record is read: as an enumerated number for 1,
// as an ICC profile for 2 and 3. A null or empty table means that no colour space is known.
const uint8_t cEnumerated = 1;
const uint8_t cRestrictedICC = 2;
const uint8_t cAnyICC = 3;

bool IsEnumeratedSpace(int32_t space)
{
    // Keeps a number from a file from being cast to an enumerator with another meaning: 0 with
    // method 1 would otherwise pass for cICCProfile.
    return space == GJPXEnums::cCMYK || space == GJPXEnums::cCIELab || space == GJPXEnums::csRGB ||
           space == GJPXEnums::cGreyscale;
}

} // namespace

GJPXImageInfo::GJPXImageInfo() : mColourSpecifications(new GTable<ColourSpaceInfo>()) {}

GJPXImageInfo::GJPXImageInfo(uint16_t components, uint32_t width, uint32_t height, uint8_t bits,
                             GSmartPtr<GTable<ColourSpaceInfo>> colours)
    : mComponents(components), mHeight(height), mWidth(width), mBitsPerComponent(bits),
      mColourSpecifications(colours)
{
}

GJPXEnums::ColourSpace GJPXImageInfo::GetColourSpaceType() const
{
    const GTable<ColourSpaceInfo>* table = mColourSpecifications.Get();
    if (!table || table->IsEmpty()) return GJPXEnums::cNoColourSpace;
    const ColourSpaceInfo& first = (*table)[0];
    if (first.mMethod == cEnumerated && IsEnumeratedSpace(static_cast<int32_t>(first.mEnumeratedColourSpace)))
        return static_cast<GJPXEnums::ColourSpace>(first.mEnumeratedColourSpace);
    if (first.mMethod == cRestrictedICC || first.mMethod == cAnyICC) return GJPXEnums::cICCProfile;
    return GJPXEnums::cNoColourSpace;
}

// The reference leads into the table's first record or to the shared empty buffer, so it holds
// only while that record stands.
const GBuffer& GJPXImageInfo::GetICCProfileData() const
{
    const GTable<ColourSpaceInfo>* table = mColourSpecifications.Get();
    if (!table || table->IsEmpty()) return GBuffer::cEmptyBuffer;
    const ColourSpaceInfo& first = (*table)[0];
    if (first.mMethod == cRestrictedICC || first.mMethod == cAnyICC) return first.mICCProfile;
    return GBuffer::cEmptyBuffer;
}

void GJPXImageInfo::SetColourSpace(GJPXEnums::ColourSpace space, const GBuffer& profile)
{
    if (space == GJPXEnums::cNoColourSpace) {
        mColourSpecifications = nullptr;
        return;
    }
    if (!mColourSpecifications.Get()) mColourSpecifications = new GTable<ColourSpaceInfo>();
    // Copies of the description share this table and so see the rewritten record, while dropping
    // the table above only detaches this object.
    GTable<ColourSpaceInfo>& table = *mColourSpecifications;
    if (table.IsEmpty()) table.Append(ColourSpaceInfo());
    ColourSpaceInfo& first = table[0];
    if (space == GJPXEnums::cICCProfile) {
        first.mMethod = cAnyICC;
        first.mEnumeratedColourSpace = 0;
        first.mICCProfile = profile;
    } else if (IsEnumeratedSpace(space)) {
        first.mMethod = cEnumerated;
        first.mEnumeratedColourSpace = static_cast<uint32_t>(space);
        first.mICCProfile.Clear();
    } else {
        return;
    }
    first.mPrecedence = 0;
    first.mApproximation = 1;
}
