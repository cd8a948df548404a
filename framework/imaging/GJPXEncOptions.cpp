// framework/imaging/GJPXEncOptions.cpp
#include "GJPXEncOptions.h"

#include <charconv>

namespace {

// The name carries its own leading blank and equals sign, so a tile width of 256 appends "
// tilewidth=256".
void Put(GBuffer& text, const char* name, int32_t value)
{
    text += name;
    GBuffer number;
    number.Set(value);
    text += number;
}

/// Six fraction digits, as "%f" gives them in the C locale.
void PutFixed6(GBuffer& text, double value)
{
    // The longest fixed-notation double has a sign, 309 integer digits, a point and six decimals,
    // 317 characters, so 400 suffice and the result's error code needs no check.
    char digits[400];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
    text.AppendByteArray(reinterpret_cast<const unsigned char*>(digits), static_cast<int32_t>(end.ptr - digits));
}

} // namespace

GJPXEncOptions::GJPXEncOptions(double rate) : mRate(rate) {}

GBuffer GJPXEncOptions::GetOptions(const GJPXImageInfo& info) const
{
    GBuffer text;
    Put(text, " imgareatlx=", mImageAreaX);
    Put(text, " imgareatly=", mImageAreaY);
    Put(text, " tilegrdtlx=", mTileGridX);
    Put(text, " tilegrdtly=", mTileGridY);
    Put(text, " tilewidth=", mTileWidth);
    Put(text, " tileheight=", mTileHeight);
    Put(text, " prcwidth=", mPrecinctWidth);
    Put(text, " prcheight=", mPrecinctHeight);
    Put(text, " cblkwidth=", mCodeBlockWidth);
    Put(text, " cblkheight=", mCodeBlockHeight);
    if (mLossy) {
        // 8 bits per component gives "real", 9 gives "int". The rate item itself marks the text as
        // lossy: ApplyOptions codes losslessly when it is absent.
        text += info.mBitsPerComponent < 9 ? " mode=real" : " mode=int";
        text += " rate=";
        GBuffer rate;
        rate.SetWithPrecision(mRate, 3);
        text += rate;
    } else {
        text += " mode=int";
    }
    if (!mLayerRates.IsEmpty()) {
        text += " ilyrrates=";
        for (int32_t i = 0; i < mLayerRates.GetCount(); ++i) {
            if (i > 0) text += ",";
            // A rate of 0.05 becomes "0.050000"; one that rounds to "0.000000" is refused by
            // ApplyOptions.
            PutFixed6(text, mLayerRates[i]);
        }
    }
    static const char* const cProgressions[] = {" prg=lrcp", " prg=rlcp", " prg=rpcl", " prg=pcrl", " prg=cprl"};
    // A value outside 0 to 4 adds no item, so the library's default order stays in force.
    if (mProgression >= 0 && mProgression < 5) text += cProgressions[mProgression];
    Put(text, " numrlvls=", mResolutionLevels);
    // The component transform is on unless stated otherwise, so its flag is written when the
    // member is false; the other flags are written when theirs is true.
    const struct { bool on; const char* name; } cFlags[] = {
        {!mMultiComponentTransform, " nomct"}, {mSOPMarkers, " sop"},       {mEPHMarkers, " eph"},
        {mLazyCoding, " lazy"},                {mTerminateAllPasses, " termall"}, {mSegmentationSymbols, " segsym"},
        {mVerticallyCausal, " vcausal"},       {mPredictableTermination, " pterm"}, {mResetProbabilities, " resetprob"}};
    for (const auto& flag : cFlags)
        if (flag.on) text += flag.name;
    Put(text, " numgbits=", mGuardBits);
    return text;
}
