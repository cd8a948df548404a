// framework/core/GWinAnsiEncoding.cpp - the WinAnsi encoding of PDF fonts and text.
#include "GWinAnsiEncoding.h"

#include "data/GEncodingData.h"

GSharedObject<GWinAnsiEncoding> GWinAnsiEncoding::sWinAnsiEncoding;
const GBuffer GWinAnsiEncoding::sWinAnsiDescription("WinAnsiEncoding");

GWinAnsiEncoding::GWinAnsiEncoding() : GSimpleEncoding(sWinAnsiDescription)
{
    // The bullet first, so that of the codes that show it 0x95 is the one the name and U+2022 find.
    GBuffer bullet;
    bullet.SetFromStatic("bullet");
    AddMapping(0x95, bullet, static_cast<unsigned short>(0x2022));
    GBuffer name;
    for (const GEncodingData::LatinCharSetRow* row = GEncodingData::cLatinCharSet; row->mName; ++row)
        if (row->mWinAnsi) {
            name.SetFromStatic(row->mName);
            AddMapping(row->mWinAnsi, name);
        }
    // Fonts show the unused codes above the space as bullets.
    for (int32_t c = 33; c < 256; ++c)
        if (!HasMapping(static_cast<unsigned char>(c))) AddMapping(static_cast<unsigned char>(c), bullet);
    for (int32_t c = 0; c < 256; ++c)
        if (const uint16_t u = GEncodingData::cWinAnsiToUnicode[c])
            AddMapping(static_cast<unsigned char>(c), static_cast<unsigned short>(u));
}
